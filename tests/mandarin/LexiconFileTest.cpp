// A lexicon file that is missing or damaged gives no reader; the caller then falls back.
#include "ReaderFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {

// Each test gets a scratch folder named after the process id, plus the built lexicon's bytes in
// good_, which the tests copy and damage.
class LexiconFile : public testing::Test {
protected:
    void SetUp() override
    {
        directory_ = std::filesystem::temp_directory_path()
            / ("mandarin-lexicon-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(directory_);
        std::ifstream in(TTS_MANDARIN_LEXICON, std::ios::binary);
        good_.assign(std::istreambuf_iterator<char>(in), {});
        // Guards against an unreadable or tiny lexicon, where the fixed damage offsets below would
        // fall outside the bytes.
        ASSERT_GT(good_.size(), 1000u);
    }
    void TearDown() override { std::filesystem::remove_all(directory_); }

    std::filesystem::path Write(const std::string& bytes)
    {
        const auto path = directory_ / "lexicon.bin";
        // Every write goes to the same path; trunc makes sure that earlier, longer bytes never
        // remain after a shorter write.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        return path;
    }

    std::filesystem::path directory_;
    std::string good_;
};

TEST_F(LexiconFile, TheBuiltFileOpens)
{
    EXPECT_NE(MandarinReader::Open(Write(good_)), nullptr);
}

TEST_F(LexiconFile, MissingEmptyOrADirectoryGivesNoReader)
{
    EXPECT_EQ(MandarinReader::Open(directory_ / "missing.bin"), nullptr);
    EXPECT_EQ(MandarinReader::Open(Write("")), nullptr);
    // A directory passes as a path but holds no lexicon bytes.
    EXPECT_EQ(MandarinReader::Open(directory_), nullptr);
}

TEST_F(LexiconFile, TruncatedOrExtendedGivesNoReader)
{
    // A file one byte short, half a file and one extra byte are all expected to be refused, not
    // just grossly wrong sizes.
    EXPECT_EQ(MandarinReader::Open(Write(good_.substr(0, good_.size() - 1))), nullptr);
    EXPECT_EQ(MandarinReader::Open(Write(good_.substr(0, good_.size() / 2))), nullptr);
    EXPECT_EQ(MandarinReader::Open(Write(good_ + "x")), nullptr);
}

TEST_F(LexiconFile, DamagedHeaderOrTrieGivesNoReader)
{
    std::string wrongMagic = good_;
    wrongMagic[0] = 'X';
    EXPECT_EQ(MandarinReader::Open(Write(wrongMagic)), nullptr);
    // The root's first child pointed back at the root: a walk that could loop.
    std::string loop = good_;
    // Offsets are those the test's own comments name: the four bytes of the root's first child,
    // and the child count right after them. Zeroing the first makes it point at the root; setting
    // the count to all 0xFF bytes overruns the nodes.
    const std::size_t rootFirstChild = 28 + 4;
    std::fill(loop.begin() + rootFirstChild, loop.begin() + rootFirstChild + 4, '\0');
    EXPECT_EQ(MandarinReader::Open(Write(loop)), nullptr);
    // A child count past the end of the nodes.
    std::string overrun = good_;
    std::fill(overrun.begin() + rootFirstChild + 4, overrun.begin() + rootFirstChild + 8, '\xFF');
    EXPECT_EQ(MandarinReader::Open(Write(overrun)), nullptr);
}

}
