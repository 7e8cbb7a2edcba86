// The text handling in front of the engine: UTF-8 repair, cutting texts into pieces for the
// engine (and Han runs for the Mandarin voice), and the choice of voices by description.

#include "platform/speech/SpeechPieces.h"
#include "platform/speech/SpeechSegmenter.h"
#include "platform/speech/Utf8.h"
#include "platform/speech/VoiceMatching.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// The three-byte UTF-8 replacement character U+FFFD, which the expectations below splice in
// wherever a byte is invalid.
const std::string kReplacement = "\xEF\xBF\xBD";

// Gives each parameterized case its own name field as the test name, so each name in one suite
// must be unique and made only of letters, digits and underscores.
template <class Case> std::string CaseName(const testing::TestParamInfo<Case>& tested)
{
    return tested.param.name;
}

// Cases print as their names, not as bytes.
template <class Case>
concept NamedCase = requires(const Case& c)
{
    c.name;
};

// Found by argument lookup for any case with a name member, so failures print the name instead of
// the raw bytes of the inputs; Piece has no name and gets its own printer below.
template <NamedCase Case> void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

struct SanitizeCase {
    const char* name;
    std::string input;
    std::string expected;
};

class Utf8SanitizeTest : public testing::TestWithParam<SanitizeCase> { };

// Appending to a non-empty string checks that AppendSanitized adds to its output and keeps what
// was there.
TEST_P(Utf8SanitizeTest, ReplacesEachInvalidByteWithOneReplacementCharacter)
{
    std::string out = "kept:";
    utf8::AppendSanitized(out, GetParam().input);
    EXPECT_EQ(out, "kept:" + GetParam().expected);
    // One unit per character of the result, so engine positions map back to the original.
    const std::size_t units = [&] {
        // Counts the units Decode steps over; this loop needs Decode to return a length of at
        // least one, since a zero length would never move the offset.
        std::size_t count = 0;
        for (std::size_t offset = 0; offset < GetParam().input.size(); ++count)
            offset += utf8::Decode(GetParam().input, offset).length;
        return count;
    }();
    // The count of decoded units must map to the input's end, so that a position the engine
    // reports in the sanitized text, counted in characters, finds the same byte in the original.
    EXPECT_EQ(utf8::ByteOffsetOfChar(GetParam().input, units), GetParam().input.size());
}

// Each invalid byte becomes one replacement: for example the surrogate's three bytes give three
// replacements, and the two bytes of a cut-off Han character give two.
INSTANTIATE_TEST_SUITE_P(Texts, Utf8SanitizeTest,
    testing::Values(SanitizeCase { "Valid", "Hello 你好 😀", "Hello 你好 😀" },
        SanitizeCase { "LoneByte",
            "a\xFF"
            "b",
            "a" + kReplacement + "b" },
        SanitizeCase { "Nul", std::string("a\0b", 3), "a" + kReplacement + "b" },
        SanitizeCase { "TruncatedAtEnd", "a\xE4\xBD", "a" + kReplacement + kReplacement },
        SanitizeCase { "TruncatedBeforeAscii",
            "\xE4\xBD"
            "a",
            kReplacement + kReplacement + "a" },
        SanitizeCase { "Overlong", "\xC0\xAF", kReplacement + kReplacement },
        SanitizeCase { "Surrogate", "\xED\xA0\x80", kReplacement + kReplacement + kReplacement },
        SanitizeCase {
            "BeyondUnicode", "\xF4\x90\x80\x80", kReplacement + kReplacement + kReplacement + kReplacement },
        SanitizeCase { "StrayContinuation", "\x80", kReplacement }),
    CaseName<SanitizeCase>);

// Traced: a is at 0, the lone 0xFF counts as one character at 1, the three-byte Han character is
// at 2, b is at 5; index 4 is the end, 6, and index 5, past the end, also gives 6.
TEST(Utf8Test, CharacterIndexesMapToByteOffsets)
{
    const std::string text = "a\xFF你b";
    const std::vector<std::size_t> expected { 0, 1, 2, 5, 6, 6 };
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(utf8::ByteOffsetOfChar(text, i), expected[i]) << "character " << i;
}

struct Piece {
    std::string text;
    SegmentScript script;
    bool pauseAfter;

    bool operator==(const Piece&) const = default;
};

void PrintTo(const Piece& piece, std::ostream* out)
{
    *out << '"' << piece.text << "\" " << (piece.script == SegmentScript::Han ? "Han" : "Other")
         << (piece.pauseAfter ? " pause" : "");
}

// Cuts the text with a fresh segmenter and checks on the way that the segments are non-empty,
// follow one another without gap or overlap, and end at the text's end.
std::vector<Piece> Pieces(const std::string& text, bool separateHan, std::size_t maxBytes)
{
    SpeechSegmenter segmenter(text, separateHan, maxBytes);
    std::vector<Piece> pieces;
    std::size_t expectedBegin = 0;
    // Next returns an empty optional once the text is used up; an empty text yields no segment at
    // all.
    while (const std::optional<SpeechSegment> segment = segmenter.Next()) {
        EXPECT_EQ(segment->begin, expectedBegin) << "pieces must tile the text";
        EXPECT_GT(segment->end, segment->begin);
        expectedBegin = segment->end;
        pieces.push_back({ text.substr(segment->begin, segment->end - segment->begin), segment->script,
            segment->pauseAfter });
    }
    EXPECT_EQ(expectedBegin, text.size());
    return pieces;
}

constexpr auto Han = SegmentScript::Han;
constexpr auto Other = SegmentScript::Other;

struct SegmentCase {
    const char* name;
    std::string text;
    bool separateHan;
    std::size_t maxBytes;
    std::vector<Piece> expected;
};

class SpeechSegmenterTest : public testing::TestWithParam<SegmentCase> { };

TEST_P(SpeechSegmenterTest, CutsTheTextIntoPieces)
{
    EXPECT_EQ(Pieces(GetParam().text, GetParam().separateHan, GetParam().maxBytes), GetParam().expected);
}

// The cases also pin the pause flag: it is set only where a sentence, clause, line or the text
// ends, not where a run of script or the byte limit cuts.
INSTANTIATE_TEST_SUITE_P(Texts, SpeechSegmenterTest,
    testing::Values(SegmentCase { "Empty", "", true, 100, {} },
        SegmentCase { "OneSentence", "Hello world.", false, 100, { { "Hello world.", Other, true } } },
        SegmentCase { "HanOnly", "你好，世界。", true, 100, { { "你好，世界。", Han, true } } },
        SegmentCase {
            "HanNotSeparated", "我喜欢Python编程", false, 100, { { "我喜欢Python编程", Other, true } } },
        SegmentCase { "LatinWordInHan", "我喜欢Python编程", true, 100,
            { { "我喜欢", Han, false }, { "Python", Other, false }, { "编程", Han, true } } },
        SegmentCase { "DigitsAfterBlankGoWithHan", "Hello, 2024年", true, 100,
            { { "Hello, ", Other, true }, { "2024年", Han, true } } },
        SegmentCase { "DigitsJoinedToWordStay", "Python3教程", true, 100,
            { { "Python3", Other, false }, { "教程", Han, true } } },
        SegmentCase { "DigitsInsideRuns", "第3章 Chapter 3", true, 100,
            { { "第3章 ", Han, false }, { "Chapter 3", Other, true } } },
        SegmentCase { "BlanksAtTheEdges", "  你好 world  ", true, 100,
            { { "  你好 ", Han, false }, { "world  ", Other, true } } },
        SegmentCase { "NoLettersReadAsHan", "123 456", true, 100, { { "123 456", Han, true } } },
        SegmentCase { "LineBreakClosesClause", "Hello\n你好", true, 100,
            { { "Hello\n", Other, true }, { "你好", Han, true } } },
        SegmentCase { "InvalidByteIsNeutral", "ab\xFF你", true, 100,
            { { "ab\xFF", Other, false }, { "你", Han, true } } },
        SegmentCase { "LongTextCutAfterSentenceThenBlank", "One two. Three four five six", false, 16,
            { { "One two.", Other, true }, { " Three four ", Other, false }, { "five six", Other, true } } },
        SegmentCase { "LongTextCutAfterClause", "一二三，四五六七八", true, 15,
            { { "一二三，", Han, true }, { "四五六七八", Han, true } } },
        SegmentCase { "NoBreakCutBetweenCharacters", "你好世界", false, 6,
            { { "你好", Other, false }, { "世界", Other, true } } },
        // The cut falls before the first letter the scan has seen: the piece has none of its own.
        SegmentCase { "LongTextCutBeforeFirstLetter", "1 2 3 Hello", true, 8,
            { { "1 2 3 ", Han, false }, { "Hello", Other, true } } }),
    CaseName<SegmentCase>);

// Seeking into the middle of a Latin word starts the next segment there; it still stops where the
// Han run begins, which Position then reports.
TEST(SpeechSegmenterSeekTest, ContinuesAtTheGivenOffset)
{
    const std::string text = "我喜欢Python编程";
    SpeechSegmenter segmenter(text, true);
    segmenter.Seek(text.find("thon"));
    const std::optional<SpeechSegment> segment = segmenter.Next();
    ASSERT_TRUE(segment);
    EXPECT_EQ(text.substr(segment->begin, segment->end - segment->begin), "thon");
    EXPECT_EQ(segmenter.Position(), text.find("编"));
}

// Built without a byte limit, the segmenter still bounds the first piece of a text with no breaks
// at all.
TEST(SpeechSegmenterSeekTest, AHugeTextStartsWithABoundedPiece)
{
    const std::string text(3'000'000, 'a');
    SpeechSegmenter segmenter(text, true);
    const std::optional<SpeechSegment> segment = segmenter.Next();
    ASSERT_TRUE(segment);
    EXPECT_LE(segment->end - segment->begin, SpeechSegmenter::kMaxSegmentBytes);
}

// Where a long text is cut to be rendered in parts: only where one segment ends and the next
// begins, at the boundary nearest each equal share, never at either end.
TEST(SpeechPiecesCutsTest, CutsAtTheSegmentBoundaryNearestEachShare)
{
    // Two thousand short sentences, so that every segment ends at a sentence and there are plenty
    // of boundaries to choose from.
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += "Sentence number " + std::to_string(i) + " ends here. ";
    std::vector<std::size_t> boundaries;
    SpeechSegmenter segmenter(text, false);
    while (const std::optional<SpeechSegment> segment = segmenter.Next())
        boundaries.push_back(segment->end);
    // The last segment ends at the text's end, which is never a cut.
    boundaries.pop_back(); // the text's end
    ASSERT_GE(boundaries.size(), 4u);
    const VoicePlan plan;

    // Asking for as many parts as the text has bytes leaves each boundary as a cut; one part, or a
    // text of a single segment, gives none.
    EXPECT_EQ(SpeechPieces::Cuts(text, text.size(), plan, nullptr), boundaries) << "every boundary";
    EXPECT_TRUE(SpeechPieces::Cuts(text, 1, plan, nullptr).empty());
    EXPECT_TRUE(SpeechPieces::Cuts(text.substr(0, 5000), 2, plan, nullptr).empty()) << "one segment";
    for (const std::size_t parts : { 2u, 3u, 4u }) {
        SCOPED_TRACE(parts);
        const std::vector<std::size_t> cuts = SpeechPieces::Cuts(text, parts, plan, nullptr);
        ASSERT_EQ(cuts.size(), parts - 1);
        for (std::size_t part = 1; part < parts; ++part) {
            // Each share is an equal fraction of the byte length: for 4 parts, part 2's share is
            // half the text.
            const std::size_t share = text.size() * part / parts;
            const auto nearest = std::min_element(
                boundaries.begin(), boundaries.end(), [&](std::size_t a, std::size_t b) {
                    // The distance is written as the larger minus the smaller value so that the
                    // unsigned subtraction never wraps below zero; on a tie min_element keeps the
                    // earlier boundary.
                    return std::max(a, share) - std::min(a, share) < std::max(b, share) - std::min(b, share);
                });
            EXPECT_EQ(cuts[part - 1], *nearest) << "part " << part;
        }
    }
}

struct InitialVoiceCase {
    const char* name;
    std::vector<Text> descriptions;
    std::optional<std::size_t> expected;
};

class InitialVoiceTest : public testing::TestWithParam<InitialVoiceCase> { };

// The expected value is the index of the chosen description, or none when no description
// qualifies.
TEST_P(InitialVoiceTest, PicksTheFirstChineseVoice)
{
    EXPECT_EQ(voice_matching::FindInitialVoice(GetParam().descriptions), GetParam().expected);
}

// Letter case is folded only for ASCII, as the full-width case shows, and an empty description is
// passed over.
INSTANTIATE_TEST_SUITE_P(Lists, InitialVoiceTest,
    testing::Values(
        InitialVoiceCase { "FirstOfSeveral", { "English", "Chinese (Mandarin)", "Chinese (Cantonese)" }, 1 },
        InitialVoiceCase { "AnyLetterCase", { "english", "CHINESE voice" }, 1 },
        InitialVoiceCase { "ChineseWord", { "Microsoft Huihui - 中文(简体)", "Chinese" }, 0 },
        InitialVoiceCase { "UnreadableSkipped", { "", "Chinese" }, 1 },
        InitialVoiceCase { "NoMatch", { "English", "Deutsch" }, std::nullopt },
        InitialVoiceCase { "FullWidthLettersAreNotLowerCased", { "ＣＨＩＮＥＳＥ" }, std::nullopt },
        InitialVoiceCase { "Empty", {}, std::nullopt }),
    CaseName<InitialVoiceCase>);

struct FindVoiceCase {
    const char* name;
    Text wanted;
    std::optional<std::size_t> expected;
};

class FindVoiceTest : public testing::TestWithParam<FindVoiceCase> { };

TEST_P(FindVoiceTest, MatchesWholeDescriptionsByteForByte)
{
    // The list holds an empty description and two identical ones, so the cases check that the
    // first of twins wins and that an empty wish never matches the empty entry.
    const std::vector<Text> descriptions { "", "English", "Chinese (Mandarin)", "English" };
    EXPECT_EQ(voice_matching::FindVoice(descriptions, GetParam().wanted), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Descriptions, FindVoiceTest,
    testing::Values(FindVoiceCase { "Exact", "Chinese (Mandarin)", 2 },
        FindVoiceCase { "FirstOfTwins", "English", 1 },
        FindVoiceCase { "OtherCase", "english", std::nullopt },
        FindVoiceCase { "Prefix", "Chinese", std::nullopt },
        FindVoiceCase { "TrailingBlank", "English ", std::nullopt },
        FindVoiceCase { "EmptyNeverMatches", "", std::nullopt }),
    CaseName<FindVoiceCase>);
}
