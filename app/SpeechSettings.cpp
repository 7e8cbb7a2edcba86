#include "app/SpeechSettings.h"

#include "app/AppState.h"
#include "app/SettingsLocation.h"
#include "platform/config/FileServices.h"
#include "platform/config/IniFile.h"
#include "platform/config/NumberText.h"

namespace {
const Text settingsSection = "语音设置";
const Text voiceKey = "当前语音库";
const Text rateKey = "语速";
const Text volumeKey = "音量";

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The reader drops blanks and tabs around a value and one pair of enclosing quotes, so a description
// that has either would load as another text, which no voice carries (espeak-ng calls one voice
// "Cherokee ", with a blank at the end): the choice would be lost at the next start. Such a value is
// written inside a pair of quotes, which the reader takes off again. Every other value is written as it
// stands.
Text StoredVoice(const Text& voice)
{
    if (voice.empty())
        return voice;
    const bool blankAround = IsBlank(voice.front()) || IsBlank(voice.back());
    const bool quoted = voice.size() >= 2 && (voice.front() == '"' || voice.front() == '\'')
        && voice.back() == voice.front();
    return blankAround || quoted ? '"' + voice + '"' : voice;
}
}

Text SettingsFilePath()
{
    return SettingsLocation::OfThisRun().File();
}

bool SettingsFileExists()
{
    return FileExists(SettingsFilePath()) || !SettingsLocation::OfThisRun().ShippedFile().empty();
}

void LoadSpeechSettings(AppState& appState)
{
    if (!SettingsFileExists())
        return;
    const Text path
        = FileExists(SettingsFilePath()) ? SettingsFilePath() : SettingsLocation::OfThisRun().ShippedFile();
    appState.speechVolume = TextToInt(ReadIniValue(path, settingsSection, volumeKey));
    appState.speechRate = TextToInt(ReadIniValue(path, settingsSection, rateKey));
    appState.currentVoice = ReadIniValue(path, settingsSection, voiceKey);
}

void SaveSpeechSettings(const AppState& appState)
{
    const Text path = SettingsFilePath();
    SettingsLocation::OfThisRun().MakeFolder();
    // The three values in one replacement of the file, in the order voice, rate, volume: a save cut
    // short (the process killed, the machine stopping) leaves the old settings or the new ones,
    // never the voice of one and the volume of the other.
    WriteIniValues(path, settingsSection,
        { { voiceKey, StoredVoice(appState.currentVoice) }, { rateKey, IntToText(appState.speechRate) },
            { volumeKey, IntToText(appState.speechVolume) } });
}
