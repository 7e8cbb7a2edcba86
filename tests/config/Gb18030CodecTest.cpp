/*
 * Checks Gb18030Codec with tables that pair UTF-8 text with expected bytes, written as hex pairs
 * so they can be compared through Hex. Each round-trip case encodes the text, compares the bytes
 * exactly, then decodes those bytes back. A second table turns hex into raw bytes and checks how
 * Decode replaces malformed input. Separate tests cover bad UTF-8 given to Encode, a very long
 * text, and the static CharacterLength used to step through a byte string.
 */
#include "platform/config/Gb18030Codec.h"

#include "ScratchDirectory.h"

#include <gtest/gtest.h>

namespace {

// One case: name labels the test, utf8 is the text, and gb18030Hex holds the bytes as two hex
// digits each, separated by single blanks, the same form Hex produces.
struct CodecCase {
    const char* name;
    std::string utf8;
    std::string gb18030Hex;
};

// Lets gtest print a case by its name alone instead of dumping its fields.
void PrintTo(const CodecCase& c, std::ostream* os)
{
    *os << c.name;
}

class Gb18030CodecRoundTrip : public testing::TestWithParam<CodecCase> {
protected:
    Gb18030Codec codec;
};

// Characters of code page 936 keep its bytes; every other character survives in four bytes.
TEST_P(Gb18030CodecRoundTrip, EncodesToTheseBytesAndBack)
{
    // Encode is compared to the exact bytes before Decode must return the original, so a drift in
    // either direction fails the case.
    const std::string encoded = codec.Encode(GetParam().utf8);
    EXPECT_EQ(Hex(encoded), GetParam().gb18030Hex);
    EXPECT_EQ(codec.Decode(encoded), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(Texts, Gb18030CodecRoundTrip,
    testing::Values(CodecCase { "empty", "", "" },
        CodecCase { "ascii", "Rate=-2\r\n", "52 61 74 65 3D 2D 32 0D 0A" },
        CodecCase { "section", "语音设置", "D3 EF D2 F4 C9 E8 D6 C3" },
        CodecCase { "voiceKey", "当前语音库", "B5 B1 C7 B0 D3 EF D2 F4 BF E2" },
        CodecCase { "rateKey", "语速", "D3 EF CB D9" }, CodecCase { "volumeKey", "音量", "D2 F4 C1 BF" },
        CodecCase { "fullWidth", "　－５", "A1 A1 A3 AD A3 B5" },
        CodecCase { "trailLooksLikeAscii", "丄乤乚", "81 41 81 61 81 5D" },
        CodecCase { "outside936", "ế😀𠀀", "81 36 83 35 94 39 FC 36 95 32 82 36" },
        CodecCase { "replacementCharacter", "\uFFFD", "84 31 A4 37" }),
    [](const auto& testCase) { return std::string(testCase.param.name); });

class Gb18030CodecInvalid : public testing::TestWithParam<CodecCase> {
protected:
    Gb18030Codec codec;
};

// Each malformed byte becomes one U+FFFD; the valid characters around it, ASCII ones included, survive.
TEST_P(Gb18030CodecInvalid, DecodesEachBadByteAsReplacement)
{
    std::string bytes;
    // Reads two hex digits every three characters, skipping the blank; for "61 80 62", i takes 0,
    // 3 and 6 and yields the bytes 61, 80 and 62. The table must keep exactly one blank between
    // pairs and none at the end.
    for (std::size_t i = 0; i < GetParam().gb18030Hex.size(); i += 3)
        bytes += static_cast<char>(std::stoi(GetParam().gb18030Hex.substr(i, 2), nullptr, 16));
    EXPECT_EQ(codec.Decode(bytes), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(Bytes, Gb18030CodecInvalid,
    testing::Values(CodecCase { "byte80", "a\uFFFDb", "61 80 62" }, CodecCase { "byteFF", "\uFFFD", "FF" },
        CodecCase { "loneLeadAtEnd", "a\uFFFD", "61 81" },
        CodecCase { "leadBeforeBlank", "\uFFFD 5", "81 20 35" },
        CodecCase { "cutFourByte", "\uFFFD0=", "81 30 3D" },
        CodecCase { "cutFourByteAtEnd", "\uFFFD0\uFFFD", "81 30 81" },
        CodecCase { "validAfterInvalid", "\uFFFD\uFFFD语速", "80 FF D3 EF CB D9" }),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(Gb18030Codec, EncodesEachInvalidUtf8ByteAsReplacement)
{
    Gb18030Codec codec;
    const std::string replacement = "\x84\x31\xA4\x37";
    // Each byte of a bad UTF-8 sequence is replaced on its own, so the two-byte overlong form
    // gives two replacements and the three-byte surrogate gives three, while valid neighbours pass
    // through.
    EXPECT_EQ(codec.Encode("a\xC0\xAF"
                           "b"),
        "a" + replacement + replacement + "b"); // overlong
    EXPECT_EQ(codec.Encode("\xED\xA0\x80"), replacement + replacement + replacement); // surrogate
    EXPECT_EQ(codec.Encode("\xBF"
                           "5"),
        replacement + "5"); // stray trail byte
    EXPECT_EQ(codec.Encode("5\xE8\xAF"), "5" + replacement + replacement); // cut at the end
}

TEST(Gb18030Codec, ConvertsLongTextsWhole)
{
    Gb18030Codec codec;
    std::string text;
    for (int i = 0; i < 200000; ++i)
        text += "语😀a";
    const std::string encoded = codec.Encode(text);
    // Each repetition is 2 bytes for 语, 4 for 😀 and 1 for a, so 7 bytes; 200,000 repetitions give
    // 1,400,000 bytes.
    EXPECT_EQ(encoded.size(), 200000u * 7u);
    EXPECT_EQ(codec.Decode(encoded), text);
}

TEST(Gb18030Codec, CharacterLengthFollowsTheEncoding)
{
    const std::string bytes = "a\xD3\xEF\x94\x39\xFC\x36\x81\x30\x20\x80\x81";
    std::vector<std::size_t> lengths;
    // Each step advances by the length just found: a is 1, D3 EF is 2, and 94 39 FC 36 is 4. After
    // that, 81 30 20 is a cut four-byte form, so 81 counts as 1 byte, followed by 30, 20, 80 and
    // the final lone 81 at 1 byte each.
    for (std::size_t pos = 0; pos < bytes.size(); pos += lengths.back())
        lengths.push_back(Gb18030Codec::CharacterLength(bytes, pos));
    EXPECT_EQ(lengths, (std::vector<std::size_t> { 1, 2, 4, 1, 1, 1, 1, 1 }));
}

} // namespace
