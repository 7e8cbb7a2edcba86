/*
 * Decodes UTF-8 one unit at a time and treats every malformed byte or NUL as a single-byte U+FFFD.
 * AppendSanitized and ByteOffsetOfChar both walk the text with Decode, so they count units the
 * same way.
 */
#include "platform/speech/Utf8.h"

namespace utf8 {

namespace {
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}
}

DecodedChar Decode(std::string_view text, std::size_t offset)
{
    // byteAt does no bounds checking, so the length test below must run before any byte after the
    // lead is read.
    const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(text[offset + i]); };
    const unsigned char lead = byteAt(0);
    const DecodedChar invalid { U'\uFFFD', 1, false };
    // NUL is valid UTF-8 but is rejected here like a malformed byte.
    if (lead == 0)
        return invalid;
    if (lead < 0x80)
        return { lead, 1, true };

    std::size_t length = 0;
    char32_t code = 0;
    char32_t minimum = 0;
    // 0xC0 and 0xC1 can only start overlong two-byte forms, and leads above 0xF4 exceed U+10FFFF,
    // so both fall to the invalid branch, as do stray continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
        minimum = 0x10000;
    } else {
        return invalid;
    }
    // A sequence cut short by the end of the text yields one invalid byte; each following
    // continuation byte is then invalid on its own.
    if (text.size() - offset < length)
        return invalid;
    for (std::size_t i = 1; i < length; ++i) {
        if (!IsContinuation(byteAt(i)))
            return invalid;
        code = (code << 6) | (byteAt(i) & 0x3Fu);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
    if (code < minimum || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        return invalid;
    return { code, length, true };
}

void AppendSanitized(std::string& out, std::string_view text)
{
    std::size_t offset = 0;
    while (offset < text.size()) {
        const DecodedChar c = Decode(text, offset);
        if (c.valid)
            out.append(text.substr(offset, c.length));
        else
            out.append(kReplacement);
        offset += c.length;
    }
}

std::size_t ByteOffsetOfChar(std::string_view text, std::size_t charIndex)
{
    std::size_t offset = 0;
    // Each step costs one Decode, so finding an offset is linear in charIndex.
    for (std::size_t i = 0; i < charIndex && offset < text.size(); ++i)
        offset += Decode(text, offset).length;
    return offset;
}

}
