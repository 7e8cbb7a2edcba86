#pragma once

#include "platform/window/WindowDefinition.h"

struct AppState;
class WindowLibrary;

// "文本转语音": the text to speak, "试听", "生成文件" and the menu "文件".
class MainWindow {
public:
    MainWindow(WindowLibrary& library, AppState& appState);

    WindowDefinition Definition();

    void OnMainWindowCreated();
    void OnSettingsSelected();
    void OnExitSelected();

private:
    WindowLibrary& library_;
    AppState& appState_;
    Window* window_ = nullptr;
};
