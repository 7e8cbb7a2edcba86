/*
 * Corrects the readings of 一 and 不 when the segmenter has left them as words of their own, using
 * the tone of the next word's first syllable. Words that are one character long take their
 * characters from the clause tokens.
 */
#include "platform/mandarin/ToneSandhi.h"

#include <string_view>

bool IsDigitNumeral(char32_t code)
{
    return std::u32string_view(U"〇零一二三四五六七八九十两").find(code) != std::u32string_view::npos;
}

void ApplyToneSandhi(std::span<const Token> clause, ClauseReading& reading)
{
    for (std::size_t w = 0; w < reading.words.size(); ++w) {
        const ReadWord& word = reading.words[w];
        // Fixed readings and multi-character lexicon words keep their syllables untouched.
        if (word.fixed || word.end - word.begin != 1 || word.syllableCount != 1)
            continue;
        const char32_t code = clause[word.begin].code;
        if (code != U'一' && code != U'不')
            continue;
        std::string_view& syllable = reading.syllables[word.firstSyllable];
        const ReadWord* next = w + 1 < reading.words.size() ? &reading.words[w + 1] : nullptr;
        // '0' means nothing follows in the clause, which keeps 一 at yi1.
        const char nextTone
            = next && next->syllableCount > 0 ? ToneOf(reading.syllables[next->firstSyllable]) : '0';
        if (code == U'不') {
            syllable = nextTone == '4' ? "bu2" : "bu4";
            continue;
        }
        // Looks at the previous token, not the previous word: in 十一, 十 precedes, so 一 stays yi1;
        // 一个 (fourth tone) gives yi2.
        const bool afterNumeral = word.begin > 0
            && (IsDigitNumeral(clause[word.begin - 1].code) || clause[word.begin - 1].code == U'第');
        const bool beforeNumeral = next && IsDigitNumeral(clause[next->begin].code);
        if (afterNumeral || beforeNumeral || nextTone == '0')
            syllable = "yi1";
        else
            syllable = nextTone == '4' || nextTone == '5' ? "yi2" : "yi4";
    }
}
