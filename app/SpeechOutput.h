#pragma once

#include "platform/Text.h"

struct AppState;
class EditBox;
class CommonDlg;

// Hands voice, rate and volume to the engine, in that order; the engine ignores what it cannot use.
void ApplySpeechSettings(AppState& appState);
// "试听": speaks the box's text in the background, queued behind speech still playing.
void Listen(AppState& appState, const EditBox& textBox);
// "生成文件": asks for a name and renders the box's text into "<name>.wav".
void GenerateFile(AppState& appState, const EditBox& textBox, CommonDlg& fileDialog);
// The confirmed full path followed by ".wav" (always appended), or the empty text on cancel.
Text AskOutputFileName(CommonDlg& fileDialog);
