// Runs: Latin words for the English voice, where each run comes from, punctuation, and bounds on
// inputs of any kind.
#include "ReaderFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// A shorthand for the shared reader's Read.
std::vector<ReadingRun> Read(std::string_view text)
{
    return Reader().Read(text);
}

TEST(Runs, LatinWordsGetRunsOfTheirOwnAndAcronymsAreSpelled)
{
    const std::string text = "GDP增长了，CEO说AI很重要。Hello world!";
    // sourceBegin and sourceEnd are byte offsets into the UTF-8 input, where each Han character
    // and each full-width mark takes 3 bytes. "增长了，" therefore spans 3 to 15, and its full-width
    // comma comes out as ",". Capital acronyms are spelled letter by letter, and "Hello world!"
    // stays one Latin run with its mark.
    const std::vector<ReadingRun> expected {
        { RunLanguage::Latin, "G D P", 0, 3 },
        { RunLanguage::Chinese, "zeng1 zhang3 le5,", 3, 15 },
        { RunLanguage::Latin, "C E O", 15, 18 },
        { RunLanguage::Chinese, "shuo1", 18, 21 },
        { RunLanguage::Latin, "A I", 21, 23 },
        { RunLanguage::Chinese, "hen3 zhong4 yao4.", 23, 35 },
        { RunLanguage::Latin, "Hello world!", 35, 47 },
    };
    EXPECT_EQ(Read(text), expected);
}

TEST(Runs, DigitsBesideHanAreReadInChinese)
{
    // The space at byte 7 belongs to no run: "2026年" ends at 4 + 3 = 7, and "iPhone" begins at 8.
    const std::vector<ReadingRun> expected { { RunLanguage::Chinese, "er4 ling2 er4 liu4 nian2", 0, 7 },
        { RunLanguage::Latin, "iPhone", 8, 14 } };
    EXPECT_EQ(Read("2026年 iPhone"), expected);
}

TEST(Runs, QuestionsStayQuestions)
{
    // Full-width ？ and ！ become ASCII marks, and all three sentences stay in a single Chinese run.
    const auto runs = Read("你好吗？我很好！真的吗?");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].text, "ni3 hao3 ma5? wo3 hen3 hao3! zhen1 de5 ma5?");
}

TEST(Runs, ALineWithoutPunctuationEndsItsSentence)
{
    // The newline gives a period between the two lines, so each line is spoken as its own
    // sentence.
    const auto runs = Read("新闻标题\n正文开始");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].text, "xin1 wen2 biao1 ti2. zheng4 wen2 kai1 shi3");
}

TEST(Runs, RunsAreInSourceOrderAndInsideThePiece)
{
    // 20KB: a size whose unit the Latin voice reads after the number.
    const std::string text = "今天是2026年12月12日，GDP增长5.2%，气温-5℃，文件20KB。Read more at 08:30.";
    const auto runs = Read(text);
    ASSERT_FALSE(runs.empty());
    std::size_t previousEnd = 0;
    for (const ReadingRun& run : runs) {
        // Runs may leave gaps, such as spaces, but must not overlap or go backwards.
        EXPECT_GE(run.sourceBegin, previousEnd);
        EXPECT_LT(run.sourceBegin, run.sourceEnd);
        EXPECT_LE(run.sourceEnd, text.size());
        EXPECT_FALSE(run.text.empty());
        previousEnd = run.sourceEnd;
    }
}

// name labels the row, because text can be 100000 characters long or hold bytes that cannot be
// printed.
struct BoundsCase {
    const char* name;
    std::string text;
};

void PrintTo(const BoundsCase& c, std::ostream* out)
{
    *out << c.name;
}

class Bounds : public testing::TestWithParam<BoundsCase> { };

// Whatever the input, the runs hold only what the voices read: pinyin syllables and marks, or
// printable text; no run grows past its bound.
TEST_P(Bounds, GivesBoundedReadableRuns)
{
    const auto runs = Read(GetParam().text);
    for (const ReadingRun& run : runs) {
        if (run.language == RunLanguage::Chinese) {
            EXPECT_TRUE(std::all_of(run.text.begin(), run.text.end(), [](char c) {
                return (c >= 'a' && c <= 'z') || (c >= '1' && c <= '5')
                    || std::string_view(" ,.?!;:").find(c) != std::string_view::npos;
            })) << run.text.substr(0, 80);
            // At most 600 spaces means at most 601 syllables in one Chinese run, so long input
            // must be split across runs.
            EXPECT_LE(std::count(run.text.begin(), run.text.end(), ' '), 600);
        } else {
            // A Latin run holds at most 2100 bytes and no NUL.
            EXPECT_LE(run.text.size(), 2100u);
            EXPECT_EQ(run.text.find('\0'), std::string::npos);
        }
        EXPECT_LE(run.sourceEnd, GetParam().text.size());
    }
    // Normalize must survive the same inputs as Read.
    EXPECT_NO_THROW(Reader().Normalize(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(AnyInput, Bounds,
    testing::Values(BoundsCase { "empty", "" }, BoundsCase { "invalid_utf8", "\xFF\xFE中\xC0\xAF文\xE4\xB8" },
        BoundsCase { "control_characters", std::string("a\0b\x01\x7F中", 7) },
        BoundsCase { "hundred_thousand_digits", std::string(100000, '7') },
        BoundsCase { "long_line_without_punctuation",
            [] {
                std::string text;
                // 3000 × 5 gives 15000 Han characters with no mark, far past what one run may
                // hold.
                for (int i = 0; i < 3000; ++i)
                    text += "我们的国家";
                return text;
            }() },
        BoundsCase { "long_latin",
            [] {
                std::string text;
                // 2000 × 5 gives 10000 bytes of Latin, above the 2100-byte bound on a run.
                for (int i = 0; i < 2000; ++i)
                    text += "word ";
                return text;
            }() },
        BoundsCase { "emoji_and_other_scripts", "你好😀世界Привет안녕🇨🇳" },
        BoundsCase { "signs_only", "%%%---///:::℃℃$$$¥" }));

TEST(Runs, AHundredThousandDigitsAreReadDigitByDigitInBoundedRuns)
{
    // One hundred thousand sevens are too long to read as a number, so they come back as qi1
    // repeated across several runs.
    const auto runs = Read(std::string(100000, '7'));
    ASSERT_GT(runs.size(), 1u);
    std::size_t syllables = 0;
    for (const ReadingRun& run : runs) {
        EXPECT_EQ(run.language, RunLanguage::Chinese);
        EXPECT_EQ(run.text.substr(0, 3), "qi1");
        // Each run has one more syllable than spaces, so the sum must be exactly 100000 when
        // splitting neither loses nor repeats a digit.
        syllables += static_cast<std::size_t>(std::count(run.text.begin(), run.text.end(), ' ')) + 1;
    }
    EXPECT_EQ(syllables, 100000u);
}

}
