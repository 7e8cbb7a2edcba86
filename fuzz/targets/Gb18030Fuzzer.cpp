// Gb18030Codec over arbitrary bytes, taken both as GB18030 and as UTF-8. Checked:
// - Decode always gives valid UTF-8 (by a UTF-8 check of our own);
// - both directions repair exactly as documented: the result is what a character-by-character strict
//   conversion gives when every byte that starts no convertible character becomes U+FFFD and the walk
//   resumes at the next byte;
// - valid GB18030 survives Decode then Encode byte for byte, and valid UTF-8 survives Encode then
//   Decode;
// - CharacterLength splits valid GB18030 exactly where the strict conversion does, and always
//   advances within the text.
#include "platform/config/Gb18030Codec.h"
#include "support/FuzzCheck.h"
#include "support/StrictIconv.h"
#include "support/Utf8Validation.h"

#include <cstdint>

namespace {

constexpr std::string_view replacementUtf8 = "\xEF\xBF\xBD";
constexpr std::string_view replacementGb18030 = "\x84\x31\xA4\x37";

// The repair rule, spelled out: at each byte, the shortest prefix (of up to four bytes) that converts
// strictly is one character; when none does, the byte is replaced.
std::string RepairByCharacters(StrictIconv& strict, std::string_view input, std::string_view replacement)
{
    std::string output;
    for (std::size_t pos = 0; pos < input.size();) {
        std::size_t taken = 0;
        for (std::size_t length = 1; length <= 4 && pos + length <= input.size() && taken == 0; ++length) {
            if (const std::optional<std::string> converted = strict.Convert(input.substr(pos, length))) {
                output += *converted;
                taken = length;
            }
        }
        if (taken == 0) {
            output += replacement;
            taken = 1;
        }
        pos += taken;
    }
    return output;
}

void CheckCharacterLengths(StrictIconv& strictDecode, std::string_view gb18030)
{
    for (std::size_t pos = 0; pos < gb18030.size();) {
        const std::size_t length = Gb18030Codec::CharacterLength(gb18030, pos);
        FuzzCheck(length >= 1 && pos + length <= gb18030.size(), "CharacterLength advances within the text",
            { { "text", gb18030 } });
        const std::optional<std::string> one = strictDecode.Convert(gb18030.substr(pos, length));
        FuzzCheck(one && CountCodePoints(*one) == 1,
            "CharacterLength marks whole characters of valid GB18030",
            { { "text", gb18030 }, { "character", gb18030.substr(pos, length) } });
        pos += length;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Gb18030Codec codec;
    static StrictIconv strictDecode("UTF-8", "GB18030");
    static StrictIconv strictEncode("GB18030", "UTF-8");
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // As GB18030.
    const Text decoded = codec.Decode(bytes);
    FuzzCheck(
        IsValidUtf8(decoded), "Decode gives valid UTF-8", { { "input", bytes }, { "decoded", decoded } });
    const std::string repairedDecode = RepairByCharacters(strictDecode, bytes, replacementUtf8);
    FuzzCheck(decoded == repairedDecode, "Decode replaces exactly the bytes that start no character",
        { { "input", bytes }, { "decoded", decoded }, { "expected", repairedDecode } });
    if (strictDecode.Convert(bytes)) {
        const std::string again = codec.Encode(decoded);
        FuzzCheck(again == bytes, "valid GB18030 survives Decode then Encode",
            { { "input", bytes }, { "decoded", decoded }, { "encoded again", again } });
        CheckCharacterLengths(strictDecode, bytes);
    }
    for (std::size_t pos = 0; pos < bytes.size(); ++pos) {
        const std::size_t length = Gb18030Codec::CharacterLength(bytes, pos);
        FuzzCheck(length >= 1 && pos + length <= bytes.size(), "CharacterLength stays within any text",
            { { "input", bytes } });
    }

    // As UTF-8.
    const std::string encoded = codec.Encode(bytes);
    const std::string repairedEncode = RepairByCharacters(strictEncode, bytes, replacementGb18030);
    FuzzCheck(encoded == repairedEncode, "Encode replaces exactly the bytes that start no character",
        { { "input", bytes }, { "encoded", encoded }, { "expected", repairedEncode } });
    if (IsValidUtf8(bytes)) {
        const Text back = codec.Decode(encoded);
        FuzzCheck(back == bytes, "valid UTF-8 survives Encode then Decode",
            { { "input", bytes }, { "encoded", encoded }, { "decoded again", back } });
    }
    return 0;
}
