#include "platform/window/FatalError.h"

#include "platform/FatalErrorReport.h"
#include "platform/window/QtText.h"
#include "platform/window/ShutDownHook.h"
#include "platform/window/StyledMessageBox.h"

#include <QApplication>
#include <QThread>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {
constexpr int errorIconOkButton = 16;
constexpr const char* lineBreak = "\r\n";
}

Text FatalErrorText(const Text& message, int code)
{
    Text text = "运行时出错!";
    text += lineBreak;
    text += lineBreak;
    if (code != 0) {
        text += "错误代码：" + std::to_string(code);
        text += lineBreak;
        text += lineBreak;
    }
    if (!message.empty()) {
        text += "错误信息：" + message;
        text += lineBreak;
    }
    return text;
}

namespace {
// How long a thread that met a fatal error waits for the interface thread to take the report over
// before it ends the process by itself (the interface thread may never come back to its loop).
constexpr std::chrono::seconds kHandOverLimit { 10 };

[[noreturn]] void EndFromInterfaceThread(const Text& text)
{
    ShowStyledMessageBox(ToQString(text), errorIconOkButton, QStringLiteral("错误"), nullptr);
    if (const ShutDownHook* hook = ShutDownHook::Find())
        hook->EndWithoutCleanUp(-1);
    std::exit(-1);
}

// Off the interface thread, the box is the interface thread's to show: the report is posted to its
// event loop, and this thread waits there, so that it neither races the interface thread nor ends
// the process under it. Whatever holds the interface thread waiting on another thread returns once
// the report is under way (FatalErrorReport.h).
[[noreturn]] void ReportFromInterfaceThread(QApplication* application, const Text& text)
{
    static std::atomic_flag reporting = ATOMIC_FLAG_INIT;
    static std::atomic<bool> takenOver { false };
    if (!reporting.test_and_set()) {
        fatal_error_report::inProgress = true;
        QMetaObject::invokeMethod(
            application,
            [text] {
                takenOver = true;
                EndFromInterfaceThread(text);
            },
            Qt::QueuedConnection);
    }
    const auto limit = std::chrono::steady_clock::now() + kHandOverLimit;
    while (!takenOver && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!takenOver) {
        std::fputs(text.c_str(), stderr);
        std::_Exit(-1);
    }
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}
}

// Without an application to show the box, the text goes to the error output. The running library
// then ends the program without its clean-up routines.
void FatalError(const Text& message, int code)
{
    const Text text = FatalErrorText(message, code);
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (application && QThread::currentThread() != application->thread())
        ReportFromInterfaceThread(application, text);
    if (application)
        EndFromInterfaceThread(text);
    std::fputs(text.c_str(), stderr);
    std::exit(-1);
}
