#pragma once

struct AppState;
class WindowLibrary;

// Makes the speech engine (which may end up holding none) and the empty voice list.
void InitAppState(AppState& appState);
// The clean-up routine: registered once, called by the library's orderly shut-down.
void ReleaseAppState(AppState& appState);
// The program's entry routine: set-up, the main window, the event loop. Returns 0.
int RunApplication(WindowLibrary& library, AppState& appState);
