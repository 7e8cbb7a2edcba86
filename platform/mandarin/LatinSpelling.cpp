#include "platform/mandarin/LatinSpelling.h"

#include <algorithm>

namespace {
// Longer runs of capitals are words written in capitals (SHOUTING), not acronyms.
constexpr std::size_t kMaxAcronymLetters = 6;
}

std::string SpellLatinWord(std::string_view word)
{
    const bool acronym = word.size() >= 2 && word.size() <= kMaxAcronymLetters
        && std::all_of(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    if (!acronym)
        return std::string(word);
    std::string spelled;
    for (const char letter : word) {
        if (!spelled.empty())
            spelled += ' ';
        spelled += letter;
    }
    return spelled;
}
