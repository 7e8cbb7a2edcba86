/*
 * Shared test helpers over a single reader opened from this build's lexicon. Reader() aborts the
 * whole test program if the lexicon cannot be opened, and ChineseReading keeps only the Chinese
 * runs' text.
 */
#include "ReaderFixture.h"

#include <cstdlib>
#include <iostream>

const MandarinReader& Reader()
{
    // A function-local static opens the lexicon on first use, only once, even when tests run on
    // several threads.
    static const auto reader = MandarinReader::Open(TTS_MANDARIN_LEXICON);
    if (!reader) {
        std::cerr << "cannot open the lexicon " << TTS_MANDARIN_LEXICON << '\n';
        std::abort();
    }
    return *reader;
}

std::string ChineseReading(std::string_view text)
{
    std::string joined;
    for (const ReadingRun& run : Reader().Read(text)) {
        if (run.language != RunLanguage::Chinese)
            continue;
        // The separator goes only between runs, so a single run comes back without one.
        if (!joined.empty())
            joined += " | ";
        joined += run.text;
    }
    return joined;
}
