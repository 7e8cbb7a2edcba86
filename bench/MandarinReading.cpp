// The Mandarin reader's figures, one "name value" line each: lexicon load time and resident
// memory, throughput on news text, and syllable accuracy on the reading corpus by split and
// category. Usage: mandarin_reading LEXICON CORPUS
#include "platform/mandarin/MandarinReader.h"
#include "tests/mandarin/CorpusScoring.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Reads the "VmRSS:" line of /proc/self/status; std::stol skips the blanks after the label and
// stops at " kB". Returns -1 when the file or the line is absent.
long ResidentKilobytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

// Sorts its own copy. Index size/2 is the middle of 9 loads (index 4) and of 5 rates (index 2).
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s LEXICON CORPUS\n", argv[0]);
        return 2;
    }
    const long residentBefore = ResidentKilobytes();
    std::vector<double> loads;
    std::unique_ptr<MandarinReader> reader;
    // The previous reader is released before each open, so every load starts without an earlier
    // lexicon in memory and only one reader stays resident for the memory figures.
    for (int i = 0; i < 9; ++i) {
        reader.reset();
        const auto start = Clock::now();
        reader = MandarinReader::Open(argv[1]);
        loads.push_back(Milliseconds(Clock::now() - start));
        if (!reader) {
            std::fprintf(stderr, "cannot open %s\n", argv[1]);
            return 1;
        }
    }
    std::printf("mandarin_load_ms %.2f\n", Median(loads));

    const auto corpus = LoadCorpus(argv[2]);
    // Throughput: the corpus sentences as one text, read in pieces of about 8 KB as the engine does.
    std::string text;
    for (const auto& line : corpus)
        text += line.text;
    // Code points are counted as the bytes that are not UTF-8 continuation bytes (10xxxxxx).
    std::size_t characters = 0;
    for (const unsigned char c : text)
        characters += (c & 0xC0) != 0x80;
    std::vector<double> rates;
    for (int round = 0; round < 5; ++round) {
        std::size_t syllables = 0;
        const auto start = Clock::now();
        for (int repeat = 0; repeat < 20; ++repeat) {
            for (std::size_t at = 0; at < text.size();) {
                // A piece ends at 8192 bytes, moved forward past continuation bytes so no
                // character is split: if byte at+8192 is the second byte of a three-byte
                // character, the end moves two bytes on.
                std::size_t end = std::min(text.size(), at + 8192);
                while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
                    ++end;
                for (const auto& run : reader->Read(std::string_view(text).substr(at, end - at)))
                    syllables += run.text.size();
                at = end;
            }
        }
        const double seconds = Milliseconds(Clock::now() - start) / 1000;
        // Each round reads the whole text 20 times, so the rate is 20 × characters ÷ seconds.
        rates.push_back(20.0 * static_cast<double>(characters) / seconds);
        // A reader that returns no text at all ends the run with status 1 instead of printing a
        // rate.
        if (syllables == 0)
            return 1;
    }
    std::printf("mandarin_chars_per_s %.0f\n", Median(rates));
    std::printf("mandarin_resident_mb %.1f\n", static_cast<double>(ResidentKilobytes()) / 1024);
    // The difference from the figure taken before the first load, so it includes the corpus and
    // the joined text as well as the lexicon.
    std::printf("mandarin_resident_added_mb %.1f\n",
        static_cast<double>(ResidentKilobytes() - residentBefore) / 1024);

    std::map<std::string, Score> scores;
    for (const auto& line : corpus) {
        const std::size_t errors = SyllableErrors(line.gold, ChineseSyllables(reader->Read(line.text)));
        for (const std::string& key : { line.category, std::string("all") }) {
            // Each line counts twice, under its category and under "all", each prefixed by its
            // split. std::map prints the keys in sorted order.
            Score& score = scores[(line.heldOut ? "held-out/" : "tuned/") + key];
            score.syllables += line.gold.size();
            score.errors += errors;
        }
    }
    for (const auto& [key, score] : scores)
        std::printf("mandarin_accuracy %s %.4f %zu\n", key.c_str(), score.Accuracy(), score.syllables);
    return 0;
}
