/*
 * Turns UTF-8 text into Tokens in one left-to-right pass: NumberNormalizer reads numbers and
 * appends its own tokens, each Han character is one token, each Latin word one, and any other
 * character a Pause or a Boundary.
 */
#include "platform/mandarin/TextTokenizer.h"

#include "platform/mandarin/NumberNormalizer.h"
#include "platform/mandarin/SourceText.h"

namespace {

// The pause that a punctuation mark makes, or 0 for none.
char32_t PauseOf(char32_t code)
{
    // Full-width ，！？：； are not folded by DecodeSource, so they are matched here beside the ASCII
    // marks; quotes, brackets and other signs give 0.
    switch (code) {
    case U',':
    case U'，':
    case U'、':
    case U'—':
        return U',';
    case U'.':
    case U'。':
    case U'…':
    case U'｡':
        return U'.';
    case U'?':
    case U'？':
        return U'?';
    case U'!':
    case U'！':
        return U'!';
    case U';':
    case U'；':
        return U';';
    case U':':
    case U'：':
        return U':';
    default:
        return 0;
    }
}

bool StartsNumber(const std::vector<SourceChar>& chars, std::size_t i)
{
    const auto digitAt = [&](std::size_t j) { return j < chars.size() && chars[j].kind == CharKind::Digit; };
    const char32_t code = chars[i].code;
    // In "-5" at the start or after a blank or Han the dash is a minus; in "A-5" or "3-5" it joins
    // its neighbours and does not start a number.
    if (code == U'-') {
        // A minus sign, not a hyphen: nothing to its left that it could join.
        const bool joins
            = i > 0 && (chars[i - 1].kind == CharKind::Letter || chars[i - 1].kind == CharKind::Digit);
        return digitAt(i + 1) && !joins;
    }
    // ￥ is listed beside ¥ because Fold leaves it full-width, while ＄ already arrives as $.
    return (code == U'¥' || code == U'￥' || code == U'$' || code == U'€' || code == U'£') && digitAt(i + 1);
}

}

std::vector<Token> Tokenize(std::string_view text)
{
    const std::vector<SourceChar> chars = DecodeSource(text);
    const NumberNormalizer numbers(chars);
    std::vector<Token> tokens;
    tokens.reserve(chars.size());
    std::size_t i = 0;
    while (i < chars.size()) {
        const SourceChar& c = chars[i];
        if (c.kind == CharKind::Digit || (c.kind == CharKind::Punctuation && StartsNumber(chars, i))) {
            const std::size_t end = numbers.Read(i, tokens);
            // When Read takes nothing, the character falls through to the switch: a declined digit
            // lands in default as a Boundary.
            if (end > i) {
                i = end;
                continue;
            }
        }
        switch (c.kind) {
        case CharKind::Han:
            tokens.push_back(
                { TokenKind::Han, c.code, false, c.code == U'〇' ? "ling2" : "", false, c.begin, c.end });
            ++i;
            break;
        case CharKind::Letter: {
            // A word: letters, with apostrophes between them (don't, O'Neil).
            std::size_t end = i + 1;
            // A trailing apostrophe is not taken: "dogs'" is one word and the ' becomes a
            // Boundary.
            while (end < chars.size()
                && (chars[end].kind == CharKind::Letter
                    || (chars[end].code == U'\'' && end + 1 < chars.size()
                        && chars[end + 1].kind == CharKind::Letter)))
                ++end;
            tokens.push_back({ TokenKind::Latin, 0, false, {}, false, c.begin, chars[end - 1].end });
            i = end;
            break;
        }
        default: {
            const char32_t pause = c.kind == CharKind::Punctuation ? PauseOf(c.code) : 0;
            // Blanks, breaks, invalid characters and unmarked signs become Boundaries; only Break
            // ones set the line-break flag, which RunBuilder uses to end an unpunctuated line with
            // a full stop.
            if (pause != 0)
                tokens.push_back({ TokenKind::Pause, pause, false, {}, false, c.begin, c.end });
            else
                tokens.push_back(
                    { TokenKind::Boundary, c.code, false, {}, c.kind == CharKind::Break, c.begin, c.end });
            ++i;
            break;
        }
        }
    }
    return tokens;
}
