/*
 * Runs the application on a window library and application state, then hands its result to the
 * library's EndProgram.
 */
#include "app/AppState.h"
#include "app/Lifecycle.h"
#include "platform/window/WindowLibrary.h"

int main(int argc, char** argv)
{
    WindowLibrary library(argc, argv);
    AppState appState;
    library.EndProgram(RunApplication(library, appState));
}
