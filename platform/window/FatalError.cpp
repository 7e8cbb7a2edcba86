#include "platform/window/FatalError.h"

#include "platform/window/QtText.h"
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

// The registered clean-up routines live in the WindowLibrary and run only from its EndProgram,
// so ending the process here leaves them uncalled, as a fatal error must. The windows go with the
// process; they are not taken down one by one, since the error may have struck in the middle of
// Qt's own work on them.
void FatalError(const Text& message, int code)
{
    const Text text = FatalErrorText(message, code);
    const auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (application && QThread::currentThread() == application->thread())
        ShowStyledMessageBox(ToQString(text), errorIconOkButton, QStringLiteral("错误"), nullptr);
    else
        std::fputs(text.c_str(), stderr);
    std::exit(-1);
}
