#include "app/SpeechOutput.h"

#include "app/AppState.h"
#include "platform/window/CommonDlg.h"
#include "platform/window/EditBox.h"

namespace {
constexpr int plainText = 0;
}

void ApplySpeechSettings(AppState& appState)
{
    ETextToSpeech& engine = *appState.speechEngine;
    engine.SetVoice(appState.currentVoice);
    engine.SetRate(appState.speechRate);
    engine.SetVolume(appState.speechVolume);
}

void Listen(AppState& appState, const EditBox& textBox)
{
    ApplySpeechSettings(appState);
    appState.speechEngine->Speak(plainText, textBox.GetText());
}

void GenerateFile(AppState& appState, const EditBox& textBox, CommonDlg& fileDialog)
{
    ApplySpeechSettings(appState);
    const Text fileName = AskOutputFileName(fileDialog);
    // The text is taken after the dialog has closed; after a cancel the empty name makes the
    // engine write and speak nothing.
    appState.speechEngine->SpeakToFile(plainText, textBox.GetText(), fileName);
}

Text AskOutputFileName(CommonDlg& fileDialog)
{
    fileDialog.SetDialogType(CommonDlg::DialogType::SaveFile);
    fileDialog.SetFilter("*.wav");
    if (!fileDialog.Open())
        return {};
    return fileDialog.FileName() + ".wav";
}
