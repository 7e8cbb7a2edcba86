/*
 * Adjusts the reading of one-character words after segmentation by looking at the neighbouring
 * words. 地, 为 and 得 are settled by fixed rules. Characters in the surname table take their surname
 * reading when the word before is 姓 or the word after is one of the titles. Only the syllable
 * views in the reading change; word boundaries and the fixed flags stay as they are.
 */
#include "platform/mandarin/ContextReadings.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace {

struct Surname {
    char32_t code;
    std::string_view reading;
};

// Each listed character is paired with the pinyin used when it is a surname, replacing whatever
// reading the segmenter gave it.
constexpr Surname kSurnames[] = {
    { U'查', "zha1" },
    { U'盖', "ge3" },
    { U'缪', "miao4" },
    { U'单', "shan4" },
    { U'解', "xie4" },
    { U'曾', "zeng1" },
    { U'区', "ou1" },
    { U'仇', "qiu2" },
    { U'朴', "piao2" },
    { U'尉', "yu4" },
    { U'覃', "qin2" },
    { U'冼', "xian3" },
    { U'员', "yun4" },
    { U'种', "chong2" },
    { U'繁', "po2" },
    { U'华', "hua4" },
    { U'任', "ren2" },
    { U'过', "guo1" },
    { U'乐', "yue4" },
};

constexpr std::u32string_view kTitles[] = {
    U"先生",
    U"女士",
    U"小姐",
    U"老师",
    U"教授",
    U"医生",
    U"大夫",
    U"同学",
    U"师傅",
    U"总",
    U"局长",
    U"部长",
    U"省长",
    U"市长",
    U"县长",
    U"主任",
    U"书记",
    U"经理",
    U"董事长",
    U"博士",
    U"某",
    U"老先生",
    U"阿姨",
    U"大爷",
    U"警官",
    U"律师",
    U"记者",
    U"院士",
    U"委员",
    U"主席",
    U"校长",
    U"院长",
    U"厂长",
};

// Builds the word's characters into the caller's buffer and returns a view of it. The view is
// valid only until the next call reuses the buffer.
std::u32string_view WordText(std::span<const Token> clause, const ReadWord& word, std::u32string& buffer)
{
    buffer.clear();
    for (std::size_t i = word.begin; i < word.end; ++i)
        buffer += clause[i].code;
    return buffer;
}

}

void ApplyContextReadings(std::span<const Token> clause, ClauseReading& reading)
{
    std::u32string buffer;
    for (std::size_t w = 0; w < reading.words.size(); ++w) {
        const ReadWord& word = reading.words[w];
        // Only unfixed one-character words with exactly one syllable are touched, so written
        // numerals and characters without a reading keep what they have.
        if (word.fixed || word.end - word.begin != 1 || word.syllableCount != 1)
            continue;
        const char32_t code = clause[word.begin].code;
        // syllable refers into reading.syllables, so assigning to it changes the clause's reading
        // in place.
        std::string_view& syllable = reading.syllables[word.firstSyllable];
        const ReadWord* previous = w > 0 ? &reading.words[w - 1] : nullptr;
        const ReadWord* next = w + 1 < reading.words.size() ? &reading.words[w + 1] : nullptr;
        if (code == U'地') {
            // Not after a phrase of demonstrative or number and measure word (这块地, 一片地).
            const bool adverbial = previous && !previous->fixed && previous->end - previous->begin >= 2
                && std::u32string_view(U"这那一每各该此").find(clause[previous->begin].code)
                    == std::u32string_view::npos;
            // 认真地学习 gives de5. 这块地 gives di4, because its previous word starts with 这. A 地 that
            // ends the clause is di4 even after an adverbial.
            syllable = adverbial && next ? "de5" : "di4";
            continue;
        }
        if (code == U'为') {
            // 为 before a number is the copula wei2 (失业率为3.5%, 人口为4800万).
            if (next && next->fixed)
                syllable = "wei2";
            continue;
        }
        if (code == U'得') {
            // Any preceding word makes 得 the particle de5; at the start of the clause it reads
            // de2.
            syllable = previous ? "de5" : "de2";
            continue;
        }
        const auto surname = std::find_if(
            std::begin(kSurnames), std::end(kSurnames), [&](const Surname& s) { return s.code == code; });
        if (surname == std::end(kSurnames))
            continue;
        const bool afterXing
            = previous && previous->end - previous->begin == 1 && clause[previous->begin].code == U'姓';
        const bool beforeTitle = next
            && std::find(std::begin(kTitles), std::end(kTitles), WordText(clause, *next, buffer))
                != std::end(kTitles);
        // A surname with neither 姓 before it nor a title after it keeps its lexicon reading. The
        // title must be the whole next word, so 查先生 needs 先生 segmented as one word.
        if (afterXing || beforeTitle)
            syllable = surname->reading;
    }
}
