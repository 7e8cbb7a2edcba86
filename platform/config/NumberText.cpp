#include "platform/config/NumberText.h"

#include "platform/config/Gb18030Codec.h"

#include <algorithm>
#include <string>

namespace {

// Folds the full-width forms of code page 936 into single bytes. Every other multi-byte character is
// copied whole; GB18030's four-byte characters carry ASCII digits as their second and fourth bytes,
// and those must not surface as digits.
std::string FoldFullWidth(const std::string& bytes)
{
    std::string folded;
    folded.reserve(bytes.size());
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[pos]);
        if (lead < 0x80) {
            folded += bytes[pos++];
            continue;
        }
        if (pos + 1 >= bytes.size())
            break; // A lone lead byte at the end is dropped.
        const auto trail = static_cast<unsigned char>(bytes[pos + 1]);
        if (lead == 0xA3 && trail >= 0xA1 && trail <= 0xFE) {
            folded += static_cast<char>(trail - 0x80);
            pos += 2;
            continue;
        }
        if (lead == 0xA1 && (trail == 0xA1 || trail == 0xAB || trail == 0xEE || trail == 0xEF)) {
            folded += trail == 0xA1 ? ' ' : trail == 0xAB ? '~' : '*';
            pos += 2;
            continue;
        }
        // Code page 936 reads any byte from 80 up as the start of a two-byte character.
        const std::size_t length = std::max<std::size_t>(Gb18030Codec::CharacterLength(bytes, pos), 2);
        folded.append(bytes, pos, length);
        pos += length;
    }
    return folded;
}

bool IsWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

std::int32_t TextToInt(const Text& text)
{
    const std::string folded = FoldFullWidth(Gb18030Codec().Encode(text));
    std::size_t pos = 0;
    while (pos < folded.size() && IsWhiteSpace(folded[pos]))
        ++pos;
    bool negative = false;
    if (pos < folded.size() && (folded[pos] == '+' || folded[pos] == '-'))
        negative = folded[pos++] == '-';
    // Unsigned arithmetic wraps modulo 2^32 by definition; the conversion back to int32 is modular too.
    std::uint32_t value = 0;
    for (; pos < folded.size() && folded[pos] >= '0' && folded[pos] <= '9'; ++pos)
        value = value * 10u + static_cast<std::uint32_t>(folded[pos] - '0');
    if (negative)
        value = 0u - value;
    return static_cast<std::int32_t>(value);
}

Text IntToText(std::int32_t n)
{
    return std::to_string(n);
}
