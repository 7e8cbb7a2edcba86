#pragma once

#include "platform/Text.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Window;
struct WindowDefinition;

enum class Modality { Modeless, Modal };

// The window and control library: start-up, windows, message boxes and shut-down. One per
// process, made by main() before anything else. Everything runs on the user-interface thread.
class WindowLibrary {
public:
    // Prepares the library: makes the run directory the current directory, sets up the
    // graphical session. With an application object already made (tests), it uses that one.
    WindowLibrary(int& argc, char** argv);
    ~WindowLibrary();
    WindowLibrary(const WindowLibrary&) = delete;
    WindowLibrary& operator=(const WindowLibrary&) = delete;

    // Adds routine(subject) to the clean-up routines unless that pair is there already; the
    // orderly shut-down calls them in registration order.
    template <typename Subject>
    void RegisterCleanUp(void (*routine)(Subject&), Subject& subject)
    {
        AddCleanUp(reinterpret_cast<const void*>(routine), &subject, [routine, &subject] { routine(subject); });
    }

    // Creates the window invisibly, runs its created handler, then shows it. FatalError
    // "载入启动窗口失败" when it cannot be created.
    void LoadStartupWindow(const WindowDefinition& definition);
    // Modal: disables the program's other windows and returns once this one is destroyed,
    // after they have their former enabled state back.
    void LoadWindow(const WindowDefinition& definition, Modality modality);
    // Queued: the window goes once the running handler has returned.
    void Destroy(Window& window);

    // Returns 0 OK, 1 Cancel, 2 Abort, 3 Retry, 4 Ignore, 5 Yes, 6 No. Style is the classic
    // message-box style number (16: error icon, OK). No caption means "信息：".
    int ShowMessageBox(const Text& text, int style, const std::optional<Text>& caption = std::nullopt,
                       Window* owner = nullptr);

    // Dispatches events until the last window of the program is gone; returns at once when none
    // exists.
    void RunEventLoop();
    // Runs the clean-up routines and ends the process with exitCode.
    [[noreturn]] void EndProgram(int exitCode);

private:
    void AddCleanUp(const void* routine, const void* subject, std::function<void()> run);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};
