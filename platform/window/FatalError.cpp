#include "platform/window/FatalError.h"

#include "platform/window/QtText.h"
#include "platform/window/ShutDownHook.h"
#include "platform/window/StyledMessageBox.h"

#include <QApplication>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <string>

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

// Without a box to show (no application yet, or a call from another thread) the text goes to the
// error output. The running library then ends the program without its clean-up routines.
void FatalError(const Text& message, int code)
{
    const Text text = FatalErrorText(message, code);
    const auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    const bool onInterfaceThread = application && QThread::currentThread() == application->thread();
    if (onInterfaceThread)
        ShowStyledMessageBox(ToQString(text), errorIconOkButton, QStringLiteral("错误"), nullptr);
    else
        std::fputs(text.c_str(), stderr);
    if (const ShutDownHook* hook = onInterfaceThread ? ShutDownHook::Find() : nullptr)
        hook->EndWithoutCleanUp(-1);
    std::exit(-1);
}
