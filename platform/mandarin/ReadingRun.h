#pragma once

#include <cstddef>
#include <string>

enum class RunLanguage { Chinese, Latin };

// One stretch of a text in the form an engine voice reads exactly.
struct ReadingRun {
    RunLanguage language = RunLanguage::Chinese;
    // Chinese: pinyin syllables with tone numbers 1-5 separated by single blanks ("yin2 hang2 hang2
    // zhang3"), u-umlaut as v ("lv4"), erhua as "hua1r1", with , . ? ! ; : where the source has
    // clause or sentence punctuation. Latin: words as they stand, capital acronyms spelled ("G D P").
    std::string text;
    std::size_t sourceBegin = 0; // byte offsets into the piece given to Read()
    std::size_t sourceEnd = 0;

    bool operator==(const ReadingRun&) const = default;
};
