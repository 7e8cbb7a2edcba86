#pragma once

#include "platform/mandarin/ReadingRun.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

// The reading corpus (reading-corpus.tsv: category, split, sentence, gold pinyin) and syllable
// accuracy against it. Shared by the corpus test and the benchmark.
struct CorpusLine {
    std::string category;
    bool heldOut = false;
    std::string text;
    std::vector<std::string> gold; // syllables: tone numbers, erhua as "huar1"
};

std::vector<CorpusLine> LoadCorpus(const std::filesystem::path& file);

// The syllables of the Chinese runs, marks dropped, erhua written as in the gold (hua1r1 → huar1).
std::vector<std::string> ChineseSyllables(const std::vector<ReadingRun>& runs);

// Syllables substituted, dropped or added: the edit distance between the two sequences.
std::size_t SyllableErrors(const std::vector<std::string>& gold, const std::vector<std::string>& read);

struct Score {
    std::size_t syllables = 0;
    std::size_t errors = 0;
    double Accuracy() const
    {
        return syllables == 0 ? 1.0 : 1.0 - static_cast<double>(errors) / static_cast<double>(syllables);
    }
};
