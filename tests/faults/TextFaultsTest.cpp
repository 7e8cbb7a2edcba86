// Hostile text for mode 0: markup that espeak-ng would obey in its SSML or phoneme modes is read
// aloud as the characters it is made of, and control characters are passed over.
//
// The reference for "read as text" is the espeak-ng command line without -m, which reads SSML
// as plain text; the same command with -m shows what obeying the markup would sound like, so each
// case also proves that it tells the two apart.

#include "platform/speech/ETextToSpeech.h"
#include "tests/config/ScratchDirectory.h"
#include "tests/support/SoundAnalysis.h"
#include "tests/support/SoundFile.h"
#include "tests/support/SoundProcess.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr int kRate = 22050;
const Text kEnglish = "English (Great Britain)";

double Seconds(const SoundFile& file)
{
    return double(sound::SoundingLength(file.Samples())) / kRate;
}

// The longest stretch of silence between two sounds, in seconds.
double LongestPause(const SoundFile& file)
{
    const std::vector<sound::Burst> bursts = sound::Bursts(file.Samples(), kRate / 10);
    std::size_t longest = 0;
    for (std::size_t i = 1; i < bursts.size(); ++i)
        longest = std::max(longest, bursts[i].begin - bursts[i - 1].end);
    return double(longest) / kRate;
}

class TextFaultsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(speech_.Create());
        ASSERT_TRUE(speech_.SetVoice(kEnglish));
        ASSERT_TRUE(speech_.SetVolume(100));
    }

    SoundFile Render(const Text& text)
    {
        const std::string path = scratch_.PathOf("render.wav");
        EXPECT_TRUE(speech_.SpeakToFile(0, text, path));
        std::optional<SoundFile> file = SoundFile::Read(path);
        return file ? std::move(*file) : SoundFile {};
    }

    // The command line's rendering; with markup obeyed when `ssml` is set.
    std::optional<SoundFile> CommandLine(const Text& text, bool ssml)
    {
        const std::string path = scratch_.PathOf("reference.wav");
        std::vector<std::string> command = { "espeak-ng", "-v", "en", "-w", path };
        if (ssml)
            command.push_back("-m");
        command.push_back(text);
        if (SoundProcess::Run(command, {}, std::chrono::seconds(60)) != 0)
            return std::nullopt;
        return SoundFile::Read(path);
    }

    ScratchDirectory scratch_;
    ETextToSpeech speech_;
};

struct MarkupCase {
    const char* name;
    Text text;
};

void PrintTo(const MarkupCase& c, std::ostream* os)
{
    *os << c.name;
}

class MarkupTest : public TextFaultsTest, public testing::WithParamInterface<MarkupCase> { };

TEST_P(MarkupTest, IsReadAsTheCharactersItIsMadeOf)
{
    const Text& text = GetParam().text;
    const SoundFile spoken = Render(text);
    const std::optional<SoundFile> asText = CommandLine(text, false);
    const std::optional<SoundFile> obeyed = CommandLine(text, true);
    ASSERT_TRUE(asText && obeyed) << "espeak-ng's command line failed";
    const double seconds = Seconds(spoken);
    EXPECT_NEAR(seconds / Seconds(*asText), 1.0, 0.05) << seconds << " s";
    EXPECT_LT(LongestPause(spoken), 1.5) << "a pause that the markup asked for";
    // The case is worth something only if obeying the markup sounds clearly different.
    const double obeyedRatio = std::max(Seconds(*obeyed), LongestPause(*obeyed)) / Seconds(*asText);
    EXPECT_TRUE(obeyedRatio < 0.7 || obeyedRatio > 1.4) << obeyedRatio;
    RecordProperty("seconds_spoken", std::to_string(seconds));
    RecordProperty("seconds_as_text", std::to_string(Seconds(*asText)));
    RecordProperty("seconds_obeyed", std::to_string(std::max(Seconds(*obeyed), LongestPause(*obeyed))));
}

INSTANTIATE_TEST_SUITE_P(Texts, MarkupTest,
    testing::Values(MarkupCase { "breakOfAMinute", "One two three. <break time=\"60s\"/> Four five six." },
        MarkupCase { "audioElement", "Before <audio src=\"file:///dev/zero\">fallback words</audio> after." },
        MarkupCase { "speakAndProsody",
            "<speak version=\"1.0\"><prosody rate=\"x-slow\" volume=\"silent\">hidden "
            "words</prosody></speak>" },
        MarkupCase { "sayAsCharacters", "<say-as interpret-as=\"characters\">abcdefgh</say-as>" }),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// With the phoneme flag espeak-ng would pronounce "[[h@'loU]]" as the one word "hello"; read as
// text the brackets are punctuation, as parentheses are, and the letters and signs are spoken.
TEST_F(TextFaultsTest, PhonemeBracketsAreReadAsText)
{
    const double brackets = Seconds(Render("[[h@'loU]] [[w'3:ld]]"));
    const double parentheses = Seconds(Render("((h@'loU)) ((w'3:ld))"));
    const double obeyed = Seconds(Render("hello world"));
    EXPECT_NEAR(brackets / parentheses, 1.0, 0.05);
    EXPECT_GT(brackets / obeyed, 1.5);
}

// Control characters, bidirectional marks, zero-width characters and a byte-order mark in the
// middle: the text around them is spoken as without them, and nothing stops the rendering.
TEST_F(TextFaultsTest, ControlCharactersArePassedOver)
{
    Text controls;
    for (char c = 1; c < 32; ++c)
        if (c != '\n' && c != '\r' && c != '\t')
            controls += c;
    controls += "\x7F\u200B\u202E\uFEFF\u2028\u0085";
    const Text plain = "The words before and the words after.";
    const Text hostile = "The words before" + controls + " and the words after." + controls;
    const double ratio = Seconds(Render(hostile)) / Seconds(Render(plain));
    RecordProperty("length_ratio", std::to_string(ratio));
    EXPECT_NEAR(ratio, 1.0, 0.05) << "the control characters changed what is spoken";
}

} // namespace
