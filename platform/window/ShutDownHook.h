#pragma once

#include <QObject>

#include <functional>

// How a fatal error reaches the running WindowLibrary: a child of the application object that
// ends the program without its clean-up routines, releasing the library's windows and Qt itself
// first. The library makes it and keeps it; FatalError only looks it up.
class ShutDownHook final : public QObject {
    Q_OBJECT

public:
    ShutDownHook(QObject* application, std::function<void(int)> endWithoutCleanUp);

    // The hook of the running library, or null when there is none.
    static ShutDownHook* Find();

    [[noreturn]] void EndWithoutCleanUp(int exitCode) const;

private:
    std::function<void(int)> endWithoutCleanUp_;
};
