// Syllable accuracy on the reading corpus, each split against a floor that the reader meets;
// the benchmark prints the figures by category. The held-out third is never tuned on.
#include "CorpusScoring.h"
#include "ReaderFixture.h"

#include <gtest/gtest.h>

namespace {

// Floors, not goals: a change that reads the corpus worse fails here.
constexpr double kTunedFloor = 0.995;
constexpr double kHeldOutFloor = 0.99;

class Corpus : public testing::Test {
protected:
    static Score ScoreSplit(bool heldOut, std::string& misreadings)
    {
        Score score;
        for (const CorpusLine& line : LoadCorpus(TTS_MANDARIN_CORPUS)) {
            if (line.heldOut != heldOut)
                continue;
            const auto read = ChineseSyllables(Reader().Read(line.text));
            const std::size_t errors = SyllableErrors(line.gold, read);
            score.syllables += line.gold.size();
            score.errors += errors;
            if (errors > 0) {
                misreadings += line.text + "\n  gold: ";
                for (const auto& s : line.gold)
                    misreadings += s + ' ';
                misreadings += "\n  read: ";
                for (const auto& s : read)
                    misreadings += s + ' ';
                misreadings += '\n';
            }
        }
        return score;
    }
};

TEST_F(Corpus, HasAtLeastThreeHundredSentencesAThirdHeldOut)
{
    const auto lines = LoadCorpus(TTS_MANDARIN_CORPUS);
    EXPECT_GE(lines.size(), 300u);
    const auto heldOut
        = std::count_if(lines.begin(), lines.end(), [](const CorpusLine& l) { return l.heldOut; });
    EXPECT_GE(static_cast<std::size_t>(heldOut) * 3, lines.size() - 3);
}

TEST_F(Corpus, TunedSplitMeetsItsFloor)
{
    std::string misreadings;
    const Score score = ScoreSplit(false, misreadings);
    EXPECT_GE(score.Accuracy(), kTunedFloor) << misreadings;
}

TEST_F(Corpus, HeldOutSplitMeetsItsFloor)
{
    std::string misreadings;
    const Score score = ScoreSplit(true, misreadings);
    EXPECT_GE(score.Accuracy(), kHeldOutFloor) << misreadings;
}

}
