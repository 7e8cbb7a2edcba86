#include "tests/support/XvfbSandbox.h"

#include <QDeadlineTimer>

XvfbSandbox::XvfbSandbox()
{
    // -displayfd picks a free display and prints its number once the server accepts clients.
    // -noreset: by default the server resets when its last client leaves and refuses connections
    // meanwhile, so a program starting just as a helper such as xdotool disconnects could fail.
    server_.setProgram(QStringLiteral("Xvfb"));
    server_.setArguments({ QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
        QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
        QStringLiteral("-noreset") });
    server_.setProcessChannelMode(QProcess::SeparateChannels);
    server_.start();
    if (!server_.waitForStarted(5000))
        return;
    QDeadlineTimer deadline(10000);
    QByteArray printed;
    while (!deadline.hasExpired() && !printed.contains('\n')) {
        if (!server_.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            break;
        printed += server_.readAllStandardOutput();
    }
    if (printed.contains('\n'))
        display_ = QLatin1Char(':') + QString::fromLatin1(printed.trimmed());
}

XvfbSandbox::~XvfbSandbox()
{
    if (server_.state() == QProcess::NotRunning)
        return;
    server_.terminate();
    if (!server_.waitForFinished(5000)) {
        server_.kill();
        server_.waitForFinished(5000);
    }
}
