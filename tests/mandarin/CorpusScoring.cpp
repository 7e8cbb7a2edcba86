/*
 * Loads the tab-separated reading corpus and scores a reading against it. LoadCorpus turns each
 * usable line into a CorpusLine whose gold pinyin is split into syllables. ChineseSyllables
 * flattens the reader's Chinese runs into syllables spelled the way the gold spells them.
 * SyllableErrors counts the edits that turn one sequence into the other.
 */
#include "CorpusScoring.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

// Splits on any whitespace, so runs of spaces or tabs give no empty words, and empty text gives an
// empty vector.
std::vector<std::string> Words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// Moves a tone digit that stands just before a final "r" plus one character to after the r, and
// drops that last character. For "hua1r1", r is at 4 and the size is 6, so r + 2 == 6 and
// syllable[3] is '1', giving "hua" + "r" + '1' = "huar1"; "dian3r5" gives "dianr3". The test r > 1
// leaves syllables such as "ren2", whose r is at 0, unchanged.
std::string Canonical(std::string syllable)
{
    // hua1r1 and dian3r5 are the voice's spelling of huar1 and dianr3.
    const std::size_t r = syllable.find('r');
    if (r != std::string::npos && r > 1 && r + 2 == syllable.size() && syllable[r - 1] >= '1'
        && syllable[r - 1] <= '5')
        return syllable.substr(0, r - 1) + "r" + syllable[r - 1];
    return syllable;
}

}

std::vector<CorpusLine> LoadCorpus(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::vector<CorpusLine> lines;
    for (std::string line; std::getline(in, line);) {
        // Empty lines and lines starting with '#' are comments in the corpus file.
        if (line.empty() || line.front() == '#')
            continue;
        std::vector<std::string> fields;
        std::istringstream columns(line);
        for (std::string field; std::getline(columns, field, '\t');)
            fields.push_back(field);
        // A line without exactly four tab-separated fields is dropped without notice, so a
        // malformed row lowers the line count rather than failing the load.
        if (fields.size() != 4)
            continue;
        // Only the exact split value "held-out" marks a held-out line; any other value counts as
        // tuned.
        lines.push_back({ fields[0], fields[1] == "held-out", fields[2], Words(fields[3]) });
    }
    return lines;
}

std::vector<std::string> ChineseSyllables(const std::vector<ReadingRun>& runs)
{
    std::vector<std::string> syllables;
    for (const ReadingRun& run : runs) {
        // Latin runs are read by the other voice, so they take no part in the syllable count.
        if (run.language != RunLanguage::Chinese)
            continue;
        std::string text = run.text;
        // The reader attaches ASCII marks to syllables (as in "le5,"); turning them into spaces
        // lets Words split them off.
        std::replace_if(
            text.begin(), text.end(),
            [](char c) { return std::string_view(",.?!;:").find(c) != std::string_view::npos; }, ' ');
        for (std::string& word : Words(text))
            syllables.push_back(Canonical(std::move(word)));
    }
    return syllables;
}

// Levenshtein distance kept in a single row. For example, gold {a, b} against read {a, c} gives 1,
// and an empty gold gives read.size().
std::size_t SyllableErrors(const std::vector<std::string>& gold, const std::vector<std::string>& read)
{
    std::vector<std::size_t> row(read.size() + 1);
    for (std::size_t j = 0; j <= read.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= gold.size(); ++i) {
        // diagonal carries the previous row's value at j - 1, which the in-place update would
        // otherwise overwrite before it is needed.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= read.size(); ++j) {
            const std::size_t above = row[j];
            row[j]
                = std::min({ row[j] + 1, row[j - 1] + 1, diagonal + (gold[i - 1] == read[j - 1] ? 0 : 1) });
            diagonal = above;
        }
    }
    return row[read.size()];
}
