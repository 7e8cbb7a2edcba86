#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

// A stretch of Han tokens between two pauses or boundaries, cut into words with their syllables.
struct ReadWord {
    std::size_t begin = 0; // token indices within the clause
    std::size_t end = 0;
    std::size_t firstSyllable = 0;
    std::size_t syllableCount = 0;
    bool fixed = false; // a written numeral, read as written
};

struct ClauseReading {
    std::vector<ReadWord> words;
    std::vector<std::string_view> syllables; // pinyin with tone numbers; none for an unknown character
};

// The tone of a syllable: its first digit (hua1r1 is tone 1), '0' when it has none.
inline char ToneOf(std::string_view syllable)
{
    for (const char c : syllable) {
        if (c >= '1' && c <= '5')
            return c;
    }
    return '0';
}
