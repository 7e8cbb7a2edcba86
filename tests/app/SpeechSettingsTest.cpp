// The settings file as the program loads and saves it: what a file beside the program puts into
// AppState, that every voice the engine lists survives a save and a load unchanged, and that the
// default settings shipped with the build are ones the program itself would write.

#include "app/SpeechSettings.h"
#include "app/AppState.h"
#include "platform/speech/ETextToSpeech.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

// "[语音设置]", "当前语音库=", "语速=", "音量=" in the file's encoding (GB18030).
const std::string sectionLine = "[\xD3\xEF\xD2\xF4\xC9\xE8\xD6\xC3]\r\n";
const std::string voiceKey = "\xB5\xB1\xC7\xB0\xD3\xEF\xD2\xF4\xBF\xE2=";
const std::string rateKey = "\xD3\xEF\xCB\xD9=";
const std::string volumeKey = "\xD2\xF4\xC1\xBF=";

std::string ReadBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The settings file lies beside the test program, in a folder of its own; each test starts and
// ends without one.
class SpeechSettingsTest : public testing::Test {
protected:
    void SetUp() override { fs::remove_all(SettingsFilePath()); }
    void TearDown() override { fs::remove_all(SettingsFilePath()); }

    static AppState Loaded()
    {
        AppState state;
        state.currentVoice = "before";
        state.speechRate = 9;
        state.speechVolume = 9;
        LoadSpeechSettings(state);
        return state;
    }

    static void Save(const Text& voice, std::int32_t rate, std::int32_t volume)
    {
        AppState state;
        state.currentVoice = voice;
        state.speechRate = rate;
        state.speechVolume = volume;
        SaveSpeechSettings(state);
    }
};

struct LoadCase {
    const char* name;
    std::optional<std::string> file; // the file's bytes; none for a directory named config.ini
    Text voice;
    std::int32_t rate;
    std::int32_t volume;
};

void PrintTo(const LoadCase& c, std::ostream* os)
{
    *os << c.name;
}

class LoadCases : public SpeechSettingsTest, public testing::WithParamInterface<LoadCase> { };

TEST_P(LoadCases, FillsTheRecord)
{
    if (GetParam().file)
        WriteBytes(SettingsFilePath(), *GetParam().file);
    else
        fs::create_directory(SettingsFilePath());
    const AppState state = Loaded();
    EXPECT_EQ(state.currentVoice, GetParam().voice);
    EXPECT_EQ(state.speechRate, GetParam().rate);
    EXPECT_EQ(state.speechVolume, GetParam().volume);
}

INSTANTIATE_TEST_SUITE_P(Files, LoadCases,
    testing::Values(LoadCase { "onlyTheRate", sectionLine + rateKey + "5\r\n", "", 5, 0 },
        LoadCase { "directoryOfThatName", std::nullopt, "", 0, 0 },
        LoadCase { "blanksAround",
            sectionLine + voiceKey + "  Chinese (Cantonese) \r\n" + rateKey + " 5 \r\n",
            "Chinese (Cantonese)", 5, 0 },
        // Typed through a Chinese input method: full-width minus and five, ideographic space.
        LoadCase { "fullWidthForms",
            sectionLine + volumeKey + "\xA3\xAD\xA3\xB5\r\n" + rateKey + "\xA1\xA1\xA3\xB7\r\n", "", 7, -5 },
        LoadCase {
            "wrapsAt32Bits", sectionLine + rateKey + "4294967297\r\n" + volumeKey + "150\r\n", "", 1, 150 },
        LoadCase { "keysInAnyOrderBesideComments",
            sectionLine + volumeKey + "80\r\n; note\r\n" + voiceKey + "Voice\r\n", "Voice", 0, 80 }),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(SpeechSettingsTest, WithoutAFileTheRecordKeepsWhatItHolds)
{
    const AppState state = Loaded();
    EXPECT_EQ(state.currentVoice, "before");
    EXPECT_EQ(state.speechRate, 9);
    EXPECT_EQ(state.speechVolume, 9);
}

TEST_F(SpeechSettingsTest, TheFirstSaveWritesFourLinesInTheFilesEncoding)
{
    Save("Chinese (Mandarin, latin as English)", -2, 100);
    EXPECT_EQ(ReadBytes(SettingsFilePath()),
        sectionLine + voiceKey + "Chinese (Mandarin, latin as English)\r\n" + rateKey + "-2\r\n" + volumeKey
            + "100\r\n");
}

// A description that the reading rules would change is written inside quotes; any other is written
// as it stands, so that the file keeps its usual form for every ordinary voice.
struct VoiceCase {
    const char* name;
    Text voice;
    std::string line; // the voice line as it lands in the file
};

void PrintTo(const VoiceCase& c, std::ostream* os)
{
    *os << c.name;
}

class SavedVoices : public SpeechSettingsTest, public testing::WithParamInterface<VoiceCase> { };

TEST_P(SavedVoices, LoadBackAsTheyWereSaved)
{
    Save(GetParam().voice, 3, 80);
    const std::string bytes = ReadBytes(SettingsFilePath());
    EXPECT_NE(bytes.find("\r\n" + voiceKey + GetParam().line + "\r\n"), std::string::npos) << bytes;
    const AppState state = Loaded();
    EXPECT_EQ(state.currentVoice, GetParam().voice);
    EXPECT_EQ(state.speechRate, 3);
    EXPECT_EQ(state.speechVolume, 80);
}

INSTANTIATE_TEST_SUITE_P(Descriptions, SavedVoices,
    testing::Values(VoiceCase { "plain", "Chinese (Cantonese)", "Chinese (Cantonese)" },
        VoiceCase { "empty", "", "" }, VoiceCase { "blanksInside", "A  B", "A  B" },
        VoiceCase { "quoteInside", "Bob's \"voice\"", "Bob's \"voice\"" },
        VoiceCase { "blankAtTheEnd", "Cherokee ", "\"Cherokee \"" },
        VoiceCase { "tabAtTheStart", "\tVoice", "\"\tVoice\"" },
        VoiceCase { "enclosedInQuotes", "'Voice'", "\"'Voice'\"" },
        VoiceCase { "enclosedInDoubleQuotes", "\"Voice\"", "\"\"Voice\"\"" },
        VoiceCase { "loneQuote", "\"", "\"" },
        VoiceCase { "outsideCodePage936", "Tiếng Việt",
            "Ti\x81"
            "6\x83"
            "5ng Vi\x81"
            "6\x84"
            "3t" }),
    [](const auto& tested) { return std::string(tested.param.name); });

// Every voice espeak-ng lists, saved and loaded, is still a voice the engine can select.
TEST_F(SpeechSettingsTest, EveryInstalledVoiceSurvivesASaveAndALoad)
{
    ETextToSpeech engine;
    ASSERT_TRUE(engine.Create());
    const std::vector<Text> voices = engine.GetVoiceList();
    ASSERT_FALSE(voices.empty());
    for (const Text& voice : voices) {
        Save(voice, 0, 100);
        const Text loaded = Loaded().currentVoice;
        EXPECT_EQ(loaded, voice);
        EXPECT_TRUE(engine.SetVoice(loaded)) << "\"" << voice << "\"";
    }
}

// The file the build puts beside a fresh program: the Mandarin voice at rate 0 and volume 100,
// byte for byte as the program would save them, naming a voice that is installed.
TEST_F(SpeechSettingsTest, TheDefaultSettingsAreWhatTheProgramWouldSave)
{
    const std::string shipped = ReadBytes(TTS_DEFAULT_SETTINGS_FILE);
    ASSERT_FALSE(shipped.empty());
    WriteBytes(SettingsFilePath(), shipped);
    const AppState state = Loaded();
    EXPECT_EQ(state.speechRate, 0);
    EXPECT_EQ(state.speechVolume, 100);

    fs::remove(SettingsFilePath());
    SaveSpeechSettings(state);
    EXPECT_EQ(ReadBytes(SettingsFilePath()), shipped);

    ETextToSpeech engine;
    ASSERT_TRUE(engine.Create());
    const std::vector<Text> voices = engine.GetVoiceList();
    EXPECT_NE(std::find(voices.begin(), voices.end(), state.currentVoice), voices.end())
        << state.currentVoice;
    EXPECT_NE(state.currentVoice.find("Mandarin"), Text::npos) << state.currentVoice;
}

}
