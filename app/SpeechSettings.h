#pragma once

#include "platform/Text.h"

struct AppState;

// "config.ini" beside the program file, whatever the current directory; for a program whose folder
// may not be written, the user's own file instead (see SettingsLocation).
Text SettingsFilePath();
// True when that file exists or, while it does not, when shipped settings stand in for it.
bool SettingsFileExists();
// Reads volume, rate and voice, in that order, when the file exists (or else from the shipped
// settings); missing values read as 0 or the empty text.
void LoadSpeechSettings(AppState& appState);
// Writes voice, rate and volume, in that order, creating the user's configuration folder when the
// file lies there; a failed write is not reported. A voice whose
// description begins or ends with a blank, or is enclosed in quotes, is written quoted so that it
// loads back unchanged.
void SaveSpeechSettings(const AppState& appState);
