#pragma once

#include "platform/window/WindowDefinition.h"

struct AppState;
class WindowLibrary;

// The modal window that chooses voice, rate and volume. Each opening starts afresh from AppState.
class SettingsWindow {
public:
    SettingsWindow(WindowLibrary& library, AppState& appState);

    WindowDefinition Definition();

    void OnSettingsWindowCreated();
    void OnVolumeTextChanged();
    void OnVolumeKeyDown(int keyCode, int modifiers);
    void OnVolumeSliderChanged();
    void OnConfirm();
    void OnCancel();

private:
    void SelectSavedVoice();
    void SelectSavedRate();

    WindowLibrary& library_;
    AppState& appState_;
    Window* window_ = nullptr;
};
