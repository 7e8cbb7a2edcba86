#include "app/Lifecycle.h"

#include "app/AppState.h"
#include "platform/window/WindowLibrary.h"
#include "ui/MainWindow.h"

void InitAppState(AppState& appState)
{
    appState.speechEngine = std::make_unique<ETextToSpeech>();
    appState.speechEngine->Create();
    appState.voiceList = std::make_unique<TextList>();
}

void ReleaseAppState(AppState& appState)
{
    if (appState.speechEngine)
        appState.speechEngine->Destroy();
    appState.speechEngine.reset();
    appState.currentVoice.clear();
    appState.currentVoice.shrink_to_fit();
    appState.voiceList.reset();
}

int RunApplication(WindowLibrary& library, AppState& appState)
{
    InitAppState(appState);
    library.RegisterCleanUp(ReleaseAppState, appState);
    // The "退出" item ends the process from inside the event loop, so mainWindow only has to
    // outlive RunEventLoop.
    MainWindow mainWindow(library, appState);
    library.LoadStartupWindow(mainWindow.Definition());
    library.RunEventLoop();
    return 0;
}
