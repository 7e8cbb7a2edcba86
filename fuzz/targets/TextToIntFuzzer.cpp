// TextToInt and IntToText. Checked, under the undefined-behaviour sanitizer:
// - arbitrary bytes (valid UTF-8 or not) never crash;
// - texts of ASCII bytes give what a plain reference reading gives (leading white space, one sign,
//   digits up to the first other character, modulo 2^32);
// - texts built from a table of characters, with full-width digits, signs and the ideographic space,
//   CJK characters and a four-byte GB18030 character that hides ASCII digits in its bytes, give what
//   the reference gives on the same text with each character folded as the rules say;
// - IntToText gives plain decimal, and IntToText(TextToInt(IntToText(n))) == IntToText(n), also
//   with blanks before, other characters after, and written in full-width forms.
#include "platform/config/NumberText.h"
#include "support/FuzzCheck.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Written apart from the product's loop: 64-bit arithmetic reduced modulo 2^32 at each step.
std::int32_t ReferenceTextToInt(std::string_view ascii)
{
    std::size_t pos = 0;
    while (pos < ascii.size() && std::string_view(" \t\n\v\f\r").find(ascii[pos]) != std::string_view::npos)
        ++pos;
    bool negative = false;
    if (pos < ascii.size() && (ascii[pos] == '-' || ascii[pos] == '+'))
        negative = ascii[pos++] == '-';
    std::uint64_t value = 0;
    while (pos < ascii.size() && ascii[pos] >= '0' && ascii[pos] <= '9')
        value = (value * 10 + static_cast<std::uint64_t>(ascii[pos++] - '0')) % 0x100000000u;
    if (negative)
        value = (0x100000000u - value) % 0x100000000u;
    return value >= 0x80000000u ? static_cast<std::int32_t>(static_cast<std::int64_t>(value) - 0x100000000)
                                : static_cast<std::int32_t>(value);
}

struct Piece {
    std::string_view utf8;
    char folded; // what the character reads as; 'x' for any character that is no digit, sign or space
};

constexpr Piece pieces[] = {
    { "0", '0' }, { "1", '1' }, { "2", '2' }, { "5", '5' }, { "9", '9' }, { "+", '+' }, { "-", '-' },
    { " ", ' ' }, { "\t", '\t' }, { "\n", '\n' }, { "\v", '\v' }, { "\f", '\f' }, { "\r", '\r' },
    { ".", '.' }, { "%", '%' }, { "a", 'a' }, { "\xEF\xBC\x90", '0' }, // full-width digits, A3 B0 ..
    { "\xEF\xBC\x91", '1' }, { "\xEF\xBC\x93", '3' }, { "\xEF\xBC\x97", '7' }, { "\xEF\xBC\x99", '9' },
    { "\xEF\xBC\x8B", '+' }, // full-width plus, A3 AB
    { "\xEF\xBC\x8D", '-' }, // full-width hyphen-minus, A3 AD
    { "\xE3\x80\x80", ' ' }, // ideographic space, A1 A1
    { "\xEF\xBD\x9E", '~' }, // full-width tilde, A1 AB
    { "\xE2\x98\x86", '*' }, // white star, A1 EE
    { "\xEF\xBC\xA1", 'A' }, // full-width A, A3 C1
    { "\xE8\xAF\xAD", 'x' }, // a CJK character, D3 EF
    { "\xC2\xB7", 'x' }, // middle dot, A1 A4
    { "\xF0\xA0\x80\x80", 'x' }, // U+20000, GB18030 95 32 82 36: its ASCII digits are no digits
    { "\xC2\x80", 'x' }, // U+0080, GB18030 81 30 81 30
};

std::string FullWidth(std::string_view ascii)
{
    std::string wide;
    for (const char c : ascii) {
        if (c == '-')
            wide += "\xEF\xBC\x8D";
        else
            wide += std::string("\xEF\xBC") + static_cast<char>(0x90 + (c - '0'));
    }
    return wide;
}

bool IsPlainDecimal(std::string_view text)
{
    const std::string_view digits = !text.empty() && text.front() == '-' ? text.substr(1) : text;
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    return digits == "0" ? text == "0" : digits.front() != '0';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    // The bytes as they are.
    const std::int32_t parsed = TextToInt(bytes);
    bool ascii = true;
    for (const char c : bytes)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) {
        FuzzCheck(parsed == ReferenceTextToInt(bytes), "TextToInt reads ASCII as the reference does",
            { { "text", bytes }, { "got", IntToText(parsed) },
                { "expected", IntToText(ReferenceTextToInt(bytes)) } });
    }

    // The bytes as choices from the table of characters.
    std::string text;
    std::string folded;
    for (const std::uint8_t byte : std::basic_string_view<std::uint8_t>(data, size)) {
        const Piece& piece = pieces[byte % std::size(pieces)];
        text += piece.utf8;
        folded += piece.folded;
    }
    FuzzCheck(TextToInt(text) == ReferenceTextToInt(folded),
        "TextToInt folds full-width forms as the rules say",
        { { "text", text }, { "folded", folded }, { "got", IntToText(TextToInt(text)) },
            { "expected", IntToText(ReferenceTextToInt(folded)) } });

    // A number from the first four bytes.
    std::uint32_t raw = 0;
    std::memcpy(&raw, data, std::min<std::size_t>(size, sizeof raw));
    const auto n = static_cast<std::int32_t>(raw);
    const Text decimal = IntToText(n);
    FuzzCheck(IsPlainDecimal(decimal), "IntToText gives plain decimal", { { "text", decimal } });
    FuzzCheck(TextToInt(decimal) == n, "TextToInt reads IntToText back", { { "text", decimal } });
    FuzzCheck(IntToText(TextToInt(IntToText(n))) == decimal, "IntToText(TextToInt(IntToText(n))) round trip",
        { { "text", decimal } });
    const std::string decorated = " \t\xE3\x80\x80" + decimal + "\xE8\xAF\xAD" + "7";
    FuzzCheck(TextToInt(decorated) == n, "blanks before and other characters after do not count",
        { { "text", decorated } });
    FuzzCheck(TextToInt(FullWidth(decimal)) == n, "a number in full-width forms reads as the number",
        { { "text", FullWidth(decimal) } });
    return 0;
}
