// The text-to-speech component against the real espeak-ng: voices, settings, files, and speech
// played through a private PulseAudio daemon and recorded from its sink's monitor.
//
// Lengths of speech are compared with a tolerance: espeak-ng varies its output a little from one
// rendering to the next (about 1 % in length).

#include "platform/speech/ETextToSpeech.h"

#include "tests/support/CpuLoad.h"
#include "tests/support/ErrorOutputCapture.h"
#include "tests/support/PulseSandbox.h"
#include "tests/support/SoundAnalysis.h"
#include "tests/support/SoundFile.h"
#include "tests/support/SoundProcess.h"
#include "tests/support/SoundRecorder.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {
constexpr int kRate = 22050;
const Text kMandarin = "Chinese (Mandarin, latin as English)";
const Text kPinyin = "Chinese (Mandarin, latin as Pinyin)";
const Text kHakka = "Hakka Chinese";
const Text kCantonese = "Chinese (Cantonese)";
const Text kJyutping = "Chinese (Cantonese, latin as Jyutping)";
const Text kEnglish = "English (Great Britain)";
const Text kChineseSentence = "中华人民共和国成立于一九四九年。";
const Text kEnglishSentence = "The quick brown fox jumps over the lazy dog.";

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

template <NamedCase Case> void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

double Ratio(double a, double b)
{
    return b > 0 ? a / b : 0;
}

class TextToSpeechTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        ASSERT_TRUE(tts_.Create());
        ASSERT_TRUE(tts_.SetVolume(100));
    }

    std::string PathOf(const std::string& name) const
    {
        return folder_.filePath(QString::fromStdString(name)).toStdString();
    }

    std::vector<std::string> FolderEntries() const
    {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder_.path().toStdString()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    SoundFile Render(const Text& text)
    {
        const std::string path = PathOf("render" + std::to_string(++renders_) + ".wav");
        EXPECT_TRUE(tts_.SpeakToFile(0, text, path));
        std::optional<SoundFile> file = SoundFile::Read(path);
        fs::remove(path);
        return file ? std::move(*file) : SoundFile {};
    }

    // The time from the first to the last sound, in seconds.
    double SoundingSeconds(const Text& text)
    {
        return double(sound::SoundingLength(Render(text).Samples())) / kRate;
    }

    QTemporaryDir folder_;
    ETextToSpeech tts_;
    int renders_ = 0;
};

TEST_F(TextToSpeechTest, ListsTheInstalledVoicesInTheEnginesOrder)
{
    const std::vector<Text> voices = tts_.GetVoiceList();
    ASSERT_GT(voices.size(), 100u) << "espeak-ng-data lists over a hundred voices";
    EXPECT_EQ(tts_.GetVoiceList(), voices);
    EXPECT_TRUE(std::none_of(voices.begin(), voices.end(), [](const Text& voice) { return voice.empty(); }));

    // The listing order of the data, by language, which is not the order of the descriptions:
    // "Hakka Chinese" comes between the Mandarin and the Cantonese voices.
    std::vector<std::ptrdiff_t> positions;
    for (const Text& voice : { kMandarin, kPinyin, kHakka, kCantonese, kJyutping }) {
        const auto found = std::find(voices.begin(), voices.end(), voice);
        ASSERT_NE(found, voices.end()) << voice;
        positions.push_back(found - voices.begin());
    }
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
}

// The initial voice cannot be read back, so it is recognised by how it speaks: the Mandarin voice,
// the first whose description contains "chinese", and not the Cantonese or the English one.
TEST_F(TextToSpeechTest, CreateSelectsTheFirstChineseVoice)
{
    const double initial = SoundingSeconds(kChineseSentence);
    ASSERT_TRUE(tts_.SetVoice(kMandarin));
    const double mandarin = SoundingSeconds(kChineseSentence);
    ASSERT_TRUE(tts_.SetVoice(kCantonese));
    const double cantonese = SoundingSeconds(kChineseSentence);
    ASSERT_TRUE(tts_.SetVoice(kEnglish));
    const double english = SoundingSeconds(kChineseSentence);

    EXPECT_NEAR(Ratio(initial, mandarin), 1.0, 0.06);
    EXPECT_GT(Ratio(initial, cantonese), 1.15) << "Cantonese says this sentence faster";
    EXPECT_GT(Ratio(english, initial), 1.8) << "English spells Han characters out";
}

TEST_F(TextToSpeechTest, CreateAgainKeepsTheEngineAndItsSettings)
{
    ASSERT_TRUE(tts_.SetVoice(kEnglish));
    const double english = SoundingSeconds(kChineseSentence);
    EXPECT_TRUE(tts_.Create());
    EXPECT_TRUE(tts_.HasEngine());
    EXPECT_NEAR(Ratio(SoundingSeconds(kChineseSentence), english), 1.0, 0.06);
}

struct MandarinCase {
    const char* name;
    Text text;
};

class MandarinTest : public TextToSpeechTest, public testing::WithParamInterface<MandarinCase> { };

// espeak-ng 1.51's Mandarin voice spells Han characters as pinyin with tone numbers read in
// English, which takes 1.4 to 3 times as long as Mandarin; the pinyin voice reads them right.
TEST_P(MandarinTest, TheMandarinVoiceReadsHanAsMandarin)
{
    ASSERT_TRUE(tts_.SetVoice(kPinyin));
    const double reference = SoundingSeconds(GetParam().text);
    ASSERT_TRUE(tts_.SetVoice(kMandarin));
    EXPECT_NEAR(Ratio(SoundingSeconds(GetParam().text), reference), 1.0, 0.06);
}

INSTANTIATE_TEST_SUITE_P(Texts, MandarinTest,
    testing::Values(MandarinCase { "Greeting", "你好" }, MandarinCase { "Sentence", kChineseSentence },
        MandarinCase { "Poem", "春眠不觉晓，处处闻啼鸟。夜来风雨声，花落知多少。" }),
    CaseName<MandarinCase>);

TEST_F(TextToSpeechTest, MixedTextReadsLatinWordsAsEnglish)
{
    // With the pinyin voice "she" and "an" would be read as pinyin syllables.
    ASSERT_TRUE(tts_.SetVoice(kMandarin));
    const double mixed = SoundingSeconds("你好 she is an engineer");
    const double parts = SoundingSeconds("你好") + SoundingSeconds("she is an engineer");
    EXPECT_NEAR(Ratio(mixed, parts), 1.0, 0.15);
    ASSERT_TRUE(tts_.SetVoice(kEnglish));
    const double english = SoundingSeconds("she is an engineer");
    ASSERT_TRUE(tts_.SetVoice(kMandarin));
    EXPECT_NEAR(Ratio(SoundingSeconds("she is an engineer"), english), 1.0, 0.25);
}

struct SettingCase {
    const char* name;
    std::function<bool(ETextToSpeech&)> apply;
    bool expected;
};

class SettingRangeTest : public TextToSpeechTest, public testing::WithParamInterface<SettingCase> { };

TEST_P(SettingRangeTest, AcceptsOnlyItsRange)
{
    EXPECT_EQ(GetParam().apply(tts_), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Values, SettingRangeTest,
    testing::Values(SettingCase { "RateSlowest", [](ETextToSpeech& tts) { return tts.SetRate(-10); }, true },
        SettingCase { "RateNormal", [](ETextToSpeech& tts) { return tts.SetRate(0); }, true },
        SettingCase { "RateFastest", [](ETextToSpeech& tts) { return tts.SetRate(10); }, true },
        SettingCase { "RateBelow", [](ETextToSpeech& tts) { return tts.SetRate(-11); }, false },
        SettingCase { "RateAbove", [](ETextToSpeech& tts) { return tts.SetRate(11); }, false },
        SettingCase { "RateMinInt", [](ETextToSpeech& tts) { return tts.SetRate(INT32_MIN); }, false },
        SettingCase { "VolumeSilent", [](ETextToSpeech& tts) { return tts.SetVolume(0); }, true },
        SettingCase { "VolumeLoudest", [](ETextToSpeech& tts) { return tts.SetVolume(100); }, true },
        SettingCase { "VolumeBelow", [](ETextToSpeech& tts) { return tts.SetVolume(-1); }, false },
        SettingCase { "VolumeAbove", [](ETextToSpeech& tts) { return tts.SetVolume(101); }, false },
        SettingCase { "VolumeMaxInt", [](ETextToSpeech& tts) { return tts.SetVolume(INT32_MAX); }, false },
        SettingCase { "VoiceExact", [](ETextToSpeech& tts) { return tts.SetVoice(kCantonese); }, true },
        SettingCase {
            "VoiceOtherCase", [](ETextToSpeech& tts) { return tts.SetVoice("chinese (cantonese)"); }, false },
        SettingCase { "VoicePrefix", [](ETextToSpeech& tts) { return tts.SetVoice("Chinese"); }, false },
        SettingCase {
            "VoiceTrailingBlank", [](ETextToSpeech& tts) { return tts.SetVoice(kCantonese + " "); }, false },
        SettingCase { "VoiceEmpty", [](ETextToSpeech& tts) { return tts.SetVoice(""); }, false }),
    CaseName<SettingCase>);

TEST_F(TextToSpeechTest, ValuesOutsideTheRangeKeepThePreviousSetting)
{
    ASSERT_TRUE(tts_.SetRate(10));
    const double fast = SoundingSeconds(kEnglishSentence);
    ASSERT_TRUE(tts_.SetRate(-10));
    const double slow = SoundingSeconds(kEnglishSentence);
    ASSERT_GT(Ratio(slow, fast), 3.0);
    EXPECT_FALSE(tts_.SetRate(11));
    EXPECT_NEAR(Ratio(SoundingSeconds(kEnglishSentence), slow), 1.0, 0.06);

    ASSERT_TRUE(tts_.SetVolume(0));
    EXPECT_FALSE(tts_.SetVolume(101));
    EXPECT_FALSE(tts_.SetVolume(-1));
    EXPECT_EQ(sound::Peak(Render(kEnglishSentence).Samples()), 0);

    ASSERT_TRUE(tts_.SetVolume(100));
    ASSERT_TRUE(tts_.SetRate(0));
    ASSERT_TRUE(tts_.SetVoice(kEnglish));
    const double english = SoundingSeconds(kChineseSentence);
    EXPECT_FALSE(tts_.SetVoice("english (great britain)"));
    EXPECT_FALSE(tts_.SetVoice(""));
    EXPECT_NEAR(Ratio(SoundingSeconds(kChineseSentence), english), 1.0, 0.06);
}

TEST_F(TextToSpeechTest, FasterRatesGiveShorterSpeech)
{
    std::vector<double> lengths;
    for (const int rate : { -10, -5, 0, 5, 10 }) {
        ASSERT_TRUE(tts_.SetRate(rate));
        lengths.push_back(SoundingSeconds(kEnglishSentence));
    }
    for (std::size_t i = 1; i < lengths.size(); ++i)
        EXPECT_LT(lengths[i], lengths[i - 1] * 0.85) << "rate step " << i;
    // 0 is the engine's normal speed; 10 about three times as fast, -10 its slowest (about half).
    EXPECT_NEAR(Ratio(lengths[2], lengths[4]), 3.0, 0.5);
    EXPECT_NEAR(Ratio(lengths[0], lengths[2]), 2.1, 0.4);
}

TEST_F(TextToSpeechTest, VolumeScalesTheSpeechAndZeroIsSilent)
{
    const SoundFile loud = Render(kEnglishSentence);
    ASSERT_TRUE(tts_.SetVolume(50));
    const SoundFile half = Render(kEnglishSentence);
    ASSERT_TRUE(tts_.SetVolume(0));
    const SoundFile silent = Render(kEnglishSentence);

    EXPECT_GT(sound::Peak(loud.Samples()), 16000);
    EXPECT_LT(sound::Peak(loud.Samples()), 32767) << "never clipped";
    EXPECT_NEAR(Ratio(sound::Peak(half.Samples()), sound::Peak(loud.Samples())), 0.5, 0.15);
    EXPECT_GT(silent.Seconds(), 1.0) << "the time is still rendered";
    EXPECT_EQ(sound::Peak(silent.Samples()), 0);
}

TEST_F(TextToSpeechTest, SpeakToFileWritesAWavFileThatSoxReads)
{
    const std::string path = PathOf("speech.wav");
    ASSERT_TRUE(tts_.SpeakToFile(0, kChineseSentence, path));
    EXPECT_EQ(SoundProcess::Output({ "soxi", "-r", path }), "22050\n");
    EXPECT_EQ(SoundProcess::Output({ "soxi", "-b", path }), "16\n");
    EXPECT_EQ(SoundProcess::Output({ "soxi", "-c", path }), "1\n");
    const std::optional<SoundFile> file = SoundFile::Read(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Form(), "RIFF");
    EXPECT_GT(sound::SoundingLength(file->Samples()), std::size_t(kRate));
    EXPECT_EQ(FolderEntries(), std::vector<std::string> { "speech.wav" });
}

TEST_F(TextToSpeechTest, SpeakToFileReplacesAnExistingFile)
{
    const std::string path = PathOf("speech.wav");
    std::ofstream(path) << "an older file";
    ASSERT_TRUE(tts_.SpeakToFile(0, kEnglishSentence, path));
    const std::optional<SoundFile> file = SoundFile::Read(path);
    ASSERT_TRUE(file);
    EXPECT_GT(sound::SoundingLength(file->Samples()), std::size_t(kRate));
    EXPECT_EQ(FolderEntries(), std::vector<std::string> { "speech.wav" });
}

TEST_F(TextToSpeechTest, AnEmptyTextGivesAWavFileWithoutSpeech)
{
    const std::string empty = PathOf("empty.wav");
    ASSERT_TRUE(tts_.SpeakToFile(0, "", empty));
    EXPECT_EQ(SoundProcess::Output({ "soxi", "-s", empty }), "0\n");
    const std::optional<SoundFile> file = SoundFile::Read(empty);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->DeclaredDataBytes(), 0u);

    const std::string blank = PathOf("blank.wav");
    ASSERT_TRUE(tts_.SpeakToFile(0, " \n ", blank));
    const std::optional<SoundFile> blankFile = SoundFile::Read(blank);
    ASSERT_TRUE(blankFile);
    EXPECT_EQ(sound::Peak(blankFile->Samples()), 0);
}

struct BadTargetCase {
    const char* name;
    // Makes the target in the test's folder; returns its name.
    std::function<std::string(const std::string& folder)> prepare;
    int mode = 0;
};

class BadTargetTest : public TextToSpeechTest, public testing::WithParamInterface<BadTargetCase> { };

TEST_P(BadTargetTest, NothingIsWrittenAndFalseReported)
{
    const std::string target = GetParam().prepare(folder_.path().toStdString());
    const std::vector<std::string> before = FolderEntries();
    EXPECT_FALSE(tts_.SpeakToFile(GetParam().mode, kEnglishSentence, target));
    EXPECT_EQ(FolderEntries(), before);
    std::error_code error;
    EXPECT_FALSE(fs::is_regular_file(target, error)) << "nothing was created under the target's name";
}

// A folder this process cannot write: as root, permissions on ordinary folders do not hold, but
// sysfs refuses new files even to root.
std::string UnwritableFolder(const std::string& folder)
{
    const std::string locked = folder + "/locked";
    fs::create_directory(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    return ::access(locked.c_str(), W_OK) == 0 ? "/sys" : locked;
}

INSTANTIATE_TEST_SUITE_P(Targets, BadTargetTest,
    testing::Values(BadTargetCase { "EmptyName", [](const std::string&) { return std::string(); } },
        BadTargetCase { "MissingFolder", [](const std::string& dir) { return dir + "/missing/speech.wav"; } },
        BadTargetCase { "FolderAsName",
            [](const std::string& dir) {
                fs::create_directory(dir + "/speech.wav");
                return dir + "/speech.wav";
            } },
        BadTargetCase { "FileAsFolder",
            [](const std::string& dir) {
                std::ofstream(dir + "/plain") << "x";
                return dir + "/plain/speech.wav";
            } },
        BadTargetCase {
            "NoPermission", [](const std::string& dir) { return UnwritableFolder(dir) + "/speech.wav"; } },
        BadTargetCase { "UnknownMode", [](const std::string& dir) { return dir + "/speech.wav"; }, 1 }),
    CaseName<BadTargetCase>);

// The disk fills up half-way (here: a file size limit): the earlier file stays as it was and no
// partial file remains.
TEST_F(TextToSpeechTest, AFailureHalfWayKeepsTheExistingFile)
{
    const std::string path = PathOf("speech.wav");
    std::ofstream(path) << "an older file";
    Text longText;
    for (int i = 0; i < 20; ++i)
        longText += kEnglishSentence + " ";

    struct rlimit previous { };
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = previous;
    limited.rlim_cur = 256 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const bool written = tts_.SpeakToFile(0, longText, path);
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    std::ifstream in(path);
    EXPECT_EQ(
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "an older file");
    EXPECT_EQ(FolderEntries(), std::vector<std::string> { "speech.wav" });
}

struct PlainTextCase {
    const char* name;
    Text text;
    Text reference;
    double minRatio;
    double maxRatio;
};

class PlainTextTest : public TextToSpeechTest, public testing::WithParamInterface<PlainTextCase> { };

// Mode 0 reads markup as the characters it is made of, and never hands the engine broken UTF-8.
TEST_P(PlainTextTest, ReadsTheTextAsPlainText)
{
    ASSERT_TRUE(tts_.SetVoice(kEnglish));
    const double ratio = Ratio(SoundingSeconds(GetParam().text), SoundingSeconds(GetParam().reference));
    EXPECT_GE(ratio, GetParam().minRatio);
    EXPECT_LE(ratio, GetParam().maxRatio);
}

INSTANTIATE_TEST_SUITE_P(Texts, PlainTextTest,
    testing::Values(
        // As markup this would be a minute of silence (or nothing at all); read aloud it is words.
        PlainTextCase { "SsmlBreak", "<break time=\"60s\"/>", "break time equals sixty s", 0.6, 1.6 },
        // As phoneme input the brackets would be pronounced as the one word "hello".
        PlainTextCase { "PhonemeBrackets", "[[h@'loU]]", "h@'loU", 0.8, 1.3 },
        PlainTextCase { "InvalidUtf8", "Hello\xFF\xFE world\xC3", "Hello world", 0.9, 1.1 },
        PlainTextCase { "TextAfterNul", Text("Hello world\0 and all the words after it", 40),
            "Hello world and all the words after it", 0.9, 1.1 }),
    CaseName<PlainTextCase>);

// Speech played through the private sound server.
class SpeechPlaybackTest : public TextToSpeechTest {
protected:
    static void SetUpTestSuite()
    {
        sandbox_ = std::make_unique<PulseSandbox>();
        if (sandbox_->IsRunning()) {
            sandbox_->UseInThisProcess();
            sandbox_->KeepSinkAwake();
        }
    }
    static void TearDownTestSuite() { sandbox_.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(sandbox_->IsRunning()) << sandbox_->Error();
        TextToSpeechTest::SetUp();
        recorder_ = std::make_unique<SoundRecorder>(*sandbox_, PathOf("monitor.wav"));
        ASSERT_TRUE(recorder_->IsRecording());
    }

    void TearDown() override
    {
        tts_.Destroy();
        recorder_.reset();
    }

    static bool LouderThan(std::span<const std::int16_t> samples, int level)
    {
        return sound::Peak(samples) > level;
    }

    static inline std::unique_ptr<PulseSandbox> sandbox_;
    std::unique_ptr<SoundRecorder> recorder_;
};

TEST_F(SpeechPlaybackTest, SpeakReturnsAtOnceAndIsHeard)
{
    ASSERT_TRUE(tts_.Speak(0, kEnglishSentence));
    EXPECT_TRUE(recorder_->WaitUntil([](auto samples) { return LouderThan(samples, 10000); }, 20s));
}

// Two texts handed over one after the other are heard one after the other, each in full; each
// keeps the volume in force when it was handed over.
TEST_F(SpeechPlaybackTest, QueuedTextsFollowEachOtherInFull)
{
    const Text first = "This first sentence is spoken loud and clear";
    const Text second = "and this second one follows quietly";
    const std::size_t firstLength = sound::SoundingLength(Render(first).Samples());
    ASSERT_TRUE(tts_.SetVolume(25));
    const std::size_t secondLength = sound::SoundingLength(Render(second).Samples());
    ASSERT_TRUE(tts_.SetVolume(100));

    ASSERT_TRUE(tts_.Speak(0, first));
    ASSERT_TRUE(tts_.Speak(0, "")) << "an empty text is accepted and makes no sound";
    ASSERT_TRUE(tts_.SetVolume(25));
    ASSERT_TRUE(tts_.Speak(0, second));

    const std::size_t gap = kRate / 5;
    const auto bothHeard = [&](std::span<const std::int16_t> samples) {
        const std::vector<sound::Burst> bursts = sound::Bursts(samples, gap);
        return bursts.size() >= 2 && samples.size() > bursts.back().end + kRate;
    };
    ASSERT_TRUE(recorder_->WaitUntil(bothHeard, 30s));
    ASSERT_TRUE(recorder_->Stop());
    const std::vector<std::int16_t> samples = SoundFile::Read(recorder_->Path())->Samples();
    const std::vector<sound::Burst> bursts = sound::Bursts(samples, gap);
    ASSERT_EQ(bursts.size(), 2u);
    const std::span<const std::int16_t> all(samples);
    const int firstPeak = sound::Peak(all.subspan(bursts[0].begin, bursts[0].Length()));
    const int secondPeak = sound::Peak(all.subspan(bursts[1].begin, bursts[1].Length()));
    EXPECT_NEAR(Ratio(secondPeak, firstPeak), 0.25, 0.1);
    EXPECT_NEAR(Ratio(double(bursts[0].Length()), double(firstLength)), 1.0, 0.06);
    EXPECT_NEAR(Ratio(double(bursts[1].Length()), double(secondLength)), 1.0, 0.06);
}

// With every core busy, as on a shared machine, playback never runs dry: two queued texts are each
// heard for just as long as their rendering lasts (a stream that runs dry stretches what is heard
// by its gaps), and the engine reports no underrun.
TEST_F(SpeechPlaybackTest, UnderLoadQueuedTextsAreHeardWithoutGaps)
{
    const Text first = "The quick brown fox jumps over the lazy dog while the farmer watches it from the old "
                       "wooden fence beside the river";
    const Text second = "and then the dog wakes up and runs after the fox across the whole green field until "
                        "both of them are tired";
    const std::size_t firstLength = sound::SoundingLength(Render(first).Samples());
    const std::size_t secondLength = sound::SoundingLength(Render(second).Samples());

    const ErrorOutputCapture errors;
    {
        const CpuLoad load;
        ASSERT_TRUE(tts_.Speak(0, first));
        ASSERT_TRUE(tts_.Speak(0, second));
        const std::size_t gap = kRate / 5;
        const auto bothHeard = [&](std::span<const std::int16_t> samples) {
            const std::vector<sound::Burst> bursts = sound::Bursts(samples, gap);
            return bursts.size() >= 2 && samples.size() > bursts.back().end + kRate;
        };
        ASSERT_TRUE(recorder_->WaitUntil(bothHeard, 60s));
    }
    tts_.Destroy(); // the engine reports underruns when it closes its output
    ASSERT_TRUE(recorder_->Stop());
    const std::vector<std::int16_t> samples = SoundFile::Read(recorder_->Path())->Samples();
    const std::vector<sound::Burst> bursts = sound::Bursts(samples, kRate / 5);
    ASSERT_EQ(bursts.size(), 2u);
    EXPECT_NEAR(Ratio(double(bursts[0].Length()), double(firstLength)), 1.0, 0.02);
    EXPECT_NEAR(Ratio(double(bursts[1].Length()), double(secondLength)), 1.0, 0.02);
    EXPECT_EQ(errors.Text().find("ran dry"), std::string::npos) << errors.Text();
}

// Destroy during a long text stops the sound and returns; the text is a million characters, which
// also shows that speech starts without the whole text being processed first.
TEST_F(SpeechPlaybackTest, DestroyDuringLongSpeechStopsIt)
{
    Text text;
    while (text.size() < 3'000'000)
        text += kChineseSentence; // 16 characters, 48 bytes
    ASSERT_TRUE(tts_.Speak(0, text));
    ASSERT_TRUE(recorder_->WaitUntil([](auto samples) { return LouderThan(samples, 10000); }, 20s));

    const auto started = std::chrono::steady_clock::now();
    std::future<void> destroyed = std::async(std::launch::async, [this] { tts_.Destroy(); });
    ASSERT_EQ(destroyed.wait_for(10s), std::future_status::ready) << "Destroy hangs";
    RecordProperty("destroy_microseconds",
        static_cast<int>(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started)
                .count()));
    EXPECT_FALSE(tts_.HasEngine());

    ASSERT_TRUE(recorder_->WaitForMoreSamples(2 * kRate, 20s));
    const std::vector<std::int16_t> samples = recorder_->Samples();
    EXPECT_EQ(sound::Peak(std::span(samples).last(kRate)), 0) << "the last second must be silent";
}

// A file job while speech plays gets the worker; the speech then goes on from the word it had
// reached, so it is heard in full (the word it stopped in twice at most).
TEST_F(SpeechPlaybackTest, SpeakToFileWhileSpeakingThenSpeechGoesOnInFull)
{
    Text text;
    for (int i = 0; i < 4; ++i)
        text += kEnglishSentence + " ";
    const std::size_t reference = sound::SoundingLength(Render(text).Samples());
    ASSERT_TRUE(tts_.Speak(0, text));
    ASSERT_TRUE(recorder_->WaitUntil([](auto samples) { return LouderThan(samples, 10000); }, 20s));

    const std::string path = PathOf("speech.wav");
    ASSERT_TRUE(tts_.SpeakToFile(0, kChineseSentence, path));
    const std::optional<SoundFile> file = SoundFile::Read(path);
    ASSERT_TRUE(file);
    EXPECT_GT(sound::SoundingLength(file->Samples()), std::size_t(kRate));

    const auto finished = [](std::span<const std::int16_t> samples) {
        const std::optional<std::size_t> last = sound::LastAbove(samples, sound::kSilenceThreshold);
        return last && samples.size() > *last + kRate;
    };
    ASSERT_TRUE(recorder_->WaitUntil(finished, 40s));
    const std::size_t played = sound::SoundingLength(recorder_->Samples());
    EXPECT_GE(double(played), 0.97 * double(reference)) << "speech was lost";
    EXPECT_LE(played, reference + 2 * kRate);
}
}
