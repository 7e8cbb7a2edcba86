/*
 * Decodes UTF-8 into SourceChars: DecodeAt reads one sequence, Fold maps full-width and look-alike
 * forms onto ASCII, and KindOf classes the folded code. Each SourceChar keeps the byte range of
 * its original bytes, so offsets stay right after folding, and each malformed byte becomes its own
 * character of kind Other.
 */
#include "platform/mandarin/SourceText.h"

namespace {

struct Decoded {
    char32_t code;
    std::size_t length;
    bool valid;
};

Decoded DecodeAt(std::string_view text, std::size_t offset)
{
    const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(text[offset + i]); };
    const unsigned char lead = byteAt(0);
    if (lead < 0x80)
        return { lead, 1, true };
    std::size_t length = 0;
    char32_t code = 0;
    char32_t minimum = 0;
    // Lead bytes C0, C1 and F5-FF fall to the else branch; C0 and C1 could only start overlong
    // two-byte forms.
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
        return { 0, 1, false };
    }
    // A sequence cut off by the end of the text fails here, before any byte past the end is read.
    if (text.size() - offset < length)
        return { 0, 1, false };
    for (std::size_t i = 1; i < length; ++i) {
        if ((byteAt(i) & 0xC0) != 0x80)
            return { 0, 1, false };
        // For E4 B8 AD: 0x4, then (0x4 << 6) | 0x38 = 0x138, then (0x138 << 6) | 0x2D = 0x4E2D,
        // which is 中.
        code = (code << 6) | (byteAt(i) & 0x3Fu);
    }
    // Rejects overlong forms (E0 80 80 gives 0, below 0x800), surrogates and codes above U+10FFFF;
    // every failure reports length 1, so decoding resumes at the next byte.
    if (code < minimum || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        return { 0, 1, false };
    return { code, length, true };
}

char32_t Fold(char32_t code)
{
    // Full-width digits, letters and ASCII signs; the Chinese marks among them (，！？：；（）)
    // stay as they are, since they are the clause punctuation of Chinese text.
    if (code >= 0xFF10 && code <= 0xFF19)
        return code - 0xFEE0;
    if ((code >= 0xFF21 && code <= 0xFF3A) || (code >= 0xFF41 && code <= 0xFF5A))
        return code - 0xFEE0;
    switch (code) {
    case 0xFF05: // ％
    case 0xFF0B: // ＋
    case 0xFF0D: // －
    case 0xFF0E: // ．
    case 0xFF0F: // ／
    case 0xFF04: // ＄
        return code - 0xFEE0;
    case 0x3000:
        return U' ';
    case 0x2212: // minus sign
        return U'-';
    default:
        return code;
    }
}

CharKind KindOf(char32_t code)
{
    if (code >= '0' && code <= '9')
        return CharKind::Digit;
    if ((code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z'))
        return CharKind::Letter;
    // Break and Space are tested before the control-character range, which would otherwise claim
    // \n, \r and \t.
    if (code == '\n' || code == '\r' || code == 0x2028 || code == 0x2029)
        return CharKind::Break;
    if (code == ' ' || code == '\t' || code == 0xA0)
        return CharKind::Space;
    if (code < 0x20 || (code >= 0x7F && code < 0xA0))
        return CharKind::Other;
    // Must come before the punctuation ranges, which include 〇 (U+3007).
    if (IsHan(code))
        return CharKind::Han;
    // Accented Latin letters (Latin-1 Supplement and Latin Extended-A and -B), but not × and ÷.
    if (code >= 0xC0 && code <= 0x24F && code != 0xD7 && code != 0xF7)
        return CharKind::Letter;
    // ASCII and Latin-1 signs, general punctuation, letter-like symbols (℃), arrows and math,
    // CJK marks, full-width forms.
    if (code < 0x100 || (code >= 0x2000 && code <= 0x22FF) || (code >= 0x3000 && code <= 0x303F)
        || (code >= 0xFE30 && code <= 0xFE4F) || (code >= 0xFF00 && code <= 0xFFEF))
        return CharKind::Punctuation;
    return CharKind::Other;
}

}

bool IsHan(char32_t code)
{
    return (code >= 0x4E00 && code <= 0x9FFF) || (code >= 0x3400 && code <= 0x4DBF)
        || (code >= 0x20000 && code <= 0x323AF) || (code >= 0xF900 && code <= 0xFAFF) || code == 0x3007;
}

std::vector<SourceChar> DecodeSource(std::string_view text)
{
    std::vector<SourceChar> chars;
    chars.reserve(text.size() / 2 + 1);
    std::size_t offset = 0;
    while (offset < text.size()) {
        const Decoded decoded = DecodeAt(text, offset);
        // KindOf sees the folded code, so ５ is a Digit; an invalid byte gets code 0 and kind
        // Other.
        const char32_t code = decoded.valid ? Fold(decoded.code) : 0;
        chars.push_back(
            { code, decoded.valid ? KindOf(code) : CharKind::Other, offset, offset + decoded.length });
        offset += decoded.length;
    }
    return chars;
}
