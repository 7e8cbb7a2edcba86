// What the real engine says for Chinese text with a Chinese voice: the syllables it synthesises,
// read back from the library's own phoneme trace, compared with the same engine speaking the
// right pinyin (or the right Han characters) directly.

#include "platform/speech/ETextToSpeech.h"

#include <QTemporaryDir>

#include <espeak-ng/speak_lib.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>

namespace {
const Text kMandarin = "Chinese (Mandarin, latin as English)";
const Text kPinyin = "Chinese (Mandarin, latin as Pinyin)";
const Text kAmerican = "English (America)";
const Text kCantonese = "Chinese (Cantonese)";

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

class ChineseReadingTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        ASSERT_TRUE(tts_.Create());
        ASSERT_TRUE(tts_.SetVolume(100));
    }

    void Render(const Text& voice, const Text& text)
    {
        EXPECT_TRUE(tts_.SetVoice(voice)) << voice;
        const std::string path = folder_.filePath(QStringLiteral("render.wav")).toStdString();
        EXPECT_TRUE(tts_.SpeakToFile(0, text, path));
    }

    // The phonemes the library synthesises for the text, syllable by syllable, without the
    // pauses and clause marks between them. The trace is switched on between two jobs of the
    // engine's worker, which takes the next job through the engine's lock, after the switch.
    std::vector<std::string> Phonemes(const Text& voice, const Text& text)
    {
        const std::unique_ptr<std::FILE, FileCloser> trace(std::tmpfile());
        espeak_SetPhonemeTrace(espeakPHONEMES_SHOW, trace.get());
        Render(voice, text);
        espeak_SetPhonemeTrace(0, nullptr);
        std::fflush(trace.get());
        std::rewind(trace.get());
        std::string written;
        for (int c = std::fgetc(trace.get()); c != EOF; c = std::fgetc(trace.get()))
            written.push_back(static_cast<char>(c));

        std::vector<std::string> syllables;
        std::istringstream words(written);
        for (std::string word; words >> word;) {
            std::string syllable;
            for (const char c : word) {
                if (c != '_' && c != '|' && c != '!' && c != ':')
                    syllable.push_back(c);
            }
            if (!syllable.empty())
                syllables.push_back(syllable);
        }
        return syllables;
    }

    QTemporaryDir folder_;
    ETextToSpeech tts_;
};

// The Mandarin voice: words, numbers, signs and units read as a newsreader reads them, and the
// acronym spelled by an English voice, exactly as the right pinyin and the English letters are.
TEST_F(ChineseReadingTest, TheMandarinVoiceSaysTheRightSyllables)
{
    const std::vector<std::string> spoken
        = Phonemes(kMandarin, "银行行长说，2026年12月12日的气温是-5℃，GDP增长了5.2%。");

    std::vector<std::string> expected = Phonemes(kPinyin,
        "yin2 hang2 hang2 zhang3 shuo1, er4 ling2 er4 liu4 nian2 shi2 er4 yue4 shi2 er4 ri4 de5 qi4 wen1 "
        "shi4 ling2 xia4 wu3 she4 shi4 du4,");
    const std::vector<std::string> letters = Phonemes(kAmerican, "G D P");
    const std::vector<std::string> rest = Phonemes(kPinyin, "zeng1 zhang3 le5 bai3 fen1 zhi1 wu3 dian3 er4.");
    expected.insert(expected.end(), letters.begin(), letters.end());
    expected.insert(expected.end(), rest.begin(), rest.end());
    ASSERT_EQ(expected.size(), 38u); // 35 syllables and 3 letters
    EXPECT_EQ(spoken, expected);
}

struct ReadingCase {
    const char* name;
    Text text;
    Text pinyin;
};

void PrintTo(const ReadingCase& c, std::ostream* out)
{
    *out << c.name;
}

class PinyinVoiceTest : public ChineseReadingTest, public testing::WithParamInterface<ReadingCase> { };

// The pinyin voice reads Chinese text through the reader and pinyin as written: the library
// synthesises the same syllables for both when the reader's are right.
TEST_P(PinyinVoiceTest, ChineseTextIsSpokenAsItsRightPinyin)
{
    const std::vector<std::string> fromPinyin = Phonemes(kPinyin, GetParam().pinyin);
    ASSERT_GE(fromPinyin.size(), 4u);
    EXPECT_EQ(Phonemes(kPinyin, GetParam().text), fromPinyin);
}

INSTANTIATE_TEST_SUITE_P(Readings, PinyinVoiceTest,
    testing::Values(ReadingCase { "Polyphones", "银行行长重复了一遍。",
                        "yin2 hang2 hang2 zhang3 chong2 fu4 le5 yi2 bian4." },
        ReadingCase { "YiAndBu", "他不是一个人。", "ta1 bu2 shi4 yi2 ge4 ren2." },
        ReadingCase { "PhoneNumber", "请拨打13812345678。",
            "qing3 bo1 da3 yao1 san1 ba1 yao1 er4 san1 si4 wu3 liu4 qi1 ba1." },
        ReadingCase { "Percentage", "增长了5.2%。", "zeng1 zhang3 le5 bai3 fen1 zhi1 wu3 dian3 er4." }),
    [](const auto& tested) { return std::string(tested.param.name); });

// The Cantonese voice keeps its own reading of Han; numbers and signs it would drop or read in
// English are written out in Han characters first.
TEST_F(ChineseReadingTest, TheCantoneseVoiceReadsSignsInCantonese)
{
    const std::vector<std::string> spoken = Phonemes(kCantonese, "增长了5.2%。");
    const std::vector<std::string> expected = Phonemes(kCantonese, "增长了百分之五点二。");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(spoken, expected);
}
}
