#include "app/SpeechSettings.h"

#include "app/AppState.h"
#include "platform/config/FileServices.h"
#include "platform/config/IniFile.h"
#include "platform/config/NumberText.h"

namespace {
const Text settingsSection = "语音设置";
const Text voiceKey = "当前语音库";
const Text rateKey = "语速";
const Text volumeKey = "音量";
}

Text SettingsFilePath()
{
    return GetRunDirectory() + "/config.ini";
}

bool SettingsFileExists()
{
    return FileExists(SettingsFilePath());
}

void LoadSpeechSettings(AppState& appState)
{
    if (!SettingsFileExists())
        return;
    const Text path = SettingsFilePath();
    appState.speechVolume = TextToInt(ReadIniValue(path, settingsSection, volumeKey));
    appState.speechRate = TextToInt(ReadIniValue(path, settingsSection, rateKey));
    appState.currentVoice = ReadIniValue(path, settingsSection, voiceKey);
}

void SaveSpeechSettings(const AppState& appState)
{
    const Text path = SettingsFilePath();
    WriteIniValue(path, settingsSection, voiceKey, appState.currentVoice);
    WriteIniValue(path, settingsSection, rateKey, IntToText(appState.speechRate));
    WriteIniValue(path, settingsSection, volumeKey, IntToText(appState.speechVolume));
}
