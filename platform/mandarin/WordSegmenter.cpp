#include "platform/mandarin/WordSegmenter.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace {

// What reading a character that the lexicon lacks costs: more than any word.
constexpr std::int64_t kUnknownCost = 60000;

// The lexicon holds many rare word-like strings that begin with a particle (地走了 di4 zou3 le5),
// and a word of three characters costs less than three single ones. So after another character,
// where the particle reading is likely (慢慢地走了), a word that starts with a particle must be
// common to be taken (地方, 得到, 了解, 着急, 的确 are).
constexpr std::int64_t kRareParticleWordCost = 25000;

bool IsParticle(char32_t code)
{
    return code == U'的' || code == U'地' || code == U'得' || code == U'了' || code == U'着';
}

struct Step {
    std::int64_t cost = std::numeric_limits<std::int64_t>::max();
    std::size_t end = 0;
    std::optional<Lexicon::Entry> entry;
};

}

ClauseReading SegmentClause(const Lexicon& lexicon, std::span<const Token> clause)
{
    const std::size_t n = clause.size();
    // best[i]: the cheapest reading of clause[i..n), found from the end backwards.
    std::vector<Step> best(n + 1);
    best[n].cost = 0;
    for (std::size_t i = n; i-- > 0;) {
        Step& step = best[i];
        if (!clause[i].reading.empty()) {
            step = { best[i + 1].cost, i + 1, std::nullopt };
            continue;
        }
        const bool particleAfterWord = i > 0 && IsParticle(clause[i].code);
        Lexicon::Node node = Lexicon::kRoot;
        for (std::size_t j = i; j < n && clause[j].reading.empty(); ++j) {
            const auto child = lexicon.Child(node, clause[j].code);
            if (!child)
                break;
            node = *child;
            if (const auto entry = lexicon.EntryOf(node)) {
                if (particleAfterWord && j > i && entry->cost > kRareParticleWordCost)
                    continue;
                const std::int64_t cost = entry->cost + best[j + 1].cost;
                if (cost <= step.cost)
                    step = { cost, j + 1, entry }; // ties go to the longer word
            }
        }
        if (!step.entry)
            step = { kUnknownCost + best[i + 1].cost, i + 1, std::nullopt };
    }

    ClauseReading reading;
    for (std::size_t i = 0; i < n; i = best[i].end) {
        const Step& step = best[i];
        ReadWord word { i, step.end, reading.syllables.size(), 0, !clause[i].reading.empty() };
        if (word.fixed) {
            reading.syllables.push_back(clause[i].reading);
        } else if (step.entry) {
            for (const std::uint16_t syllable : step.entry->syllables)
                reading.syllables.push_back(lexicon.Syllable(syllable));
        }
        word.syllableCount = reading.syllables.size() - word.firstSyllable;
        reading.words.push_back(word);
    }
    return reading;
}
