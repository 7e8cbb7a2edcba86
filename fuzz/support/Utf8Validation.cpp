/*
 * Decodes one UTF-8 character at a time to its code point and accepts it only in shortest form,
 * outside the surrogates and at most U+10FFFF; the validity check and the character count build on
 * this.
 */
#include "support/Utf8Validation.h"

namespace {

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

} // namespace

std::size_t Utf8CharacterLength(std::string_view text, std::size_t pos)
{
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
    const std::size_t left = text.size() - pos;
    const unsigned char lead = at(0);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned long codePoint = 0;
    // C0 and C1 could only start overlong forms, F5 and above exceed the range, and 0x80–0xBF
    // cannot start a character, so all of them return 0.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07u;
    } else {
        return 0;
    }
    // A character cut off by the end of the text returns 0.
    if (left < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if (!IsContinuation(at(i)))
            return 0;
        codePoint = (codePoint << 6) | (at(i) & 0x3Fu);
    }
    // Two-byte forms are always shortest, because a lead byte of at least C2 gives at least 0x80.
    const bool shortest
        = (length == 3 && codePoint >= 0x800) || (length == 4 && codePoint >= 0x10000) || length == 2;
    // For example ED A0 80 decodes to 0xD800, a surrogate, and F4 90 80 80 decodes to 0x110000;
    // both are refused.
    const bool scalar = codePoint <= 0x10FFFF && (codePoint < 0xD800 || codePoint > 0xDFFF);
    return shortest && scalar ? length : 0;
}

bool IsValidUtf8(std::string_view text)
{
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = Utf8CharacterLength(text, pos);
        if (length == 0)
            return false;
        pos += length;
    }
    return true;
}

std::size_t CountCodePoints(std::string_view utf8)
{
    std::size_t count = 0;
    // The count is of bytes that are not continuation bytes, so it equals the number of characters
    // only for valid text.
    for (const char c : utf8)
        count += IsContinuation(static_cast<unsigned char>(c)) ? 0 : 1;
    return count;
}
