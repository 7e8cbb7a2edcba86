#pragma once

#include "platform/Text.h"

struct AppState;

// "config.ini" beside the program file, whatever the current directory.
Text SettingsFilePath();
bool SettingsFileExists();
// Reads volume, rate and voice, in that order, when the file exists; missing values read as 0
// or the empty text.
void LoadSpeechSettings(AppState& appState);
// Writes voice, rate and volume, in that order; a failed write is not reported. A voice whose
// description begins or ends with a blank, or is enclosed in quotes, is written quoted so that it
// loads back unchanged.
void SaveSpeechSettings(const AppState& appState);
