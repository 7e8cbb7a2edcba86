/*
 * Runs the program under test, either a fresh copy in a temporary folder or an installed one
 * through a launcher, and drives it on an X display by starting one xdotool process for each query
 * or input. Start stores the environment, and every later xdotool call reuses it, so Start must
 * come first for the window and input methods to reach the right display. Each window wait polls
 * VisibleWindows every 50 ms until its deadline. Output and ExitCode both append what the process
 * has printed to output_, so the text builds up across calls.
 */
#include "tests/e2e/RunningProgram.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cstdio>
#include <utility>

RunningProgram::RunningProgram()
    : program_(folder_.filePath(QStringLiteral("texttospeech")))
{
    const QString built = QStringLiteral(TTS_PROGRAM_PATH);
    // A real copy, so that the program's own location is this folder and config.ini is kept here
    // rather than in the build folder.
    QFile::copy(built, program_);
    // The Mandarin lexicon and the render helper lie beside the program, as in the build folder.
    for (const QString& name :
        { QStringLiteral("mandarin-lexicon.bin"), QStringLiteral("texttospeech-render") })
        QFile::link(QFileInfo(built).dir().filePath(name), folder_.filePath(name));
}

RunningProgram::RunningProgram(QString program, QStringList launcher)
    : program_(std::move(program))
    , launcher_(std::move(launcher))
{
}

RunningProgram::~RunningProgram()
{
    // folder_ is destroyed after process_, so a program still running is killed and waited for
    // before its folder disappears.
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

void RunningProgram::Start(const QProcessEnvironment& environment)
{
    environment_ = environment;
    // Dropped so that a platform set for the test process does not reach the program, which then
    // picks its own.
    environment_.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process_.setProcessEnvironment(environment_);
    // Merged so that Output and the sanitizer check in ExitCode see stderr as well as stdout.
    process_.setProcessChannelMode(QProcess::MergedChannels);
    // Started from elsewhere, so that settings beside the program are found by its own location.
    process_.setWorkingDirectory(QStringLiteral("/"));
    // The launcher's first entry is the command and the rest are its arguments, with the program
    // added last: {a, b} runs "a b <program>".
    if (launcher_.isEmpty())
        process_.start(program_, {});
    else
        process_.start(launcher_.first(), launcher_.mid(1) + QStringList { program_ });
    process_.waitForStarted(5000);
}

QString RunningProgram::Xdotool(const QStringList& arguments) const
{
    QProcess xdotool;
    xdotool.setProcessEnvironment(environment_);
    xdotool.start(QStringLiteral("xdotool"), arguments);
    xdotool.waitForFinished(10000);
    return QString::fromUtf8(xdotool.readAllStandardOutput()).trimmed();
}

QStringList RunningProgram::VisibleWindows(const QString& title) const
{
    // Anchored so the title must match whole; since --name takes a pattern, alternatives such as
    // "(A|B)" still work.
    const QString pattern = QLatin1Char('^') + title + QLatin1Char('$');
    return Xdotool(
        { QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), pattern })
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString RunningProgram::WaitForWindow(const QString& title, int milliseconds) const
{
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        const QStringList found = VisibleWindows(title);
        if (!found.isEmpty())
            return found.first();
        QThread::msleep(50);
    }
    return {};
}

bool RunningProgram::WaitForWindowGone(const QString& title, int milliseconds) const
{
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        if (VisibleWindows(title).isEmpty())
            return true;
        QThread::msleep(50);
    }
    return false;
}

QRect RunningProgram::Geometry(const QString& windowId) const
{
    // "X=.. Y=.. WIDTH=.. HEIGHT=.." with --shell.
    const QString shell
        = Xdotool({ QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), windowId });
    QRect geometry;
    for (const QString& line : shell.split(QLatin1Char('\n'))) {
        // Everything after the first '=' is kept, so "X=12" gives "12". moveLeft keeps the width
        // and setWidth keeps the left edge, so the order of the lines does not matter. A line that
        // is missing leaves that field as a default QRect has it.
        const QString value = line.section(QLatin1Char('='), 1);
        if (line.startsWith(QStringLiteral("X=")))
            geometry.moveLeft(value.toInt());
        else if (line.startsWith(QStringLiteral("Y=")))
            geometry.moveTop(value.toInt());
        else if (line.startsWith(QStringLiteral("WIDTH=")))
            geometry.setWidth(value.toInt());
        else if (line.startsWith(QStringLiteral("HEIGHT=")))
            geometry.setHeight(value.toInt());
    }
    return geometry;
}

void RunningProgram::Focus(const QString& windowId) const
{
    Xdotool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), windowId });
}

void RunningProgram::Keys(const QStringList& keys) const
{
    Xdotool(QStringList { QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60") } + keys);
}

void RunningProgram::Type(const QString& text) const
{
    // Characters outside the keymap are typed through a keycode remapped for each one; with less
    // time between them the client can read a character under the previous mapping.
    Xdotool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("120"), text });
}

void RunningProgram::ClickAt(int x, int y) const
{
    Xdotool({ QStringLiteral("mousemove"), QString::number(x), QString::number(y), QStringLiteral("click"),
        QStringLiteral("1") });
}

QString RunningProgram::Output()
{
    output_ += QString::fromUtf8(process_.readAll());
    // The note is added to the returned text only and never stored, so calling again does not
    // repeat it.
    if (process_.state() == QProcess::Running)
        return output_ + QStringLiteral("\n(the program is still running)");
    return output_;
}

int RunningProgram::ExitCode(int milliseconds)
{
    // waitForFinished also returns false for a process that has already ended, so the state check
    // keeps its exit code from being reported as a timeout.
    if (!process_.waitForFinished(milliseconds) && process_.state() != QProcess::NotRunning)
        return -2;
    output_ += QString::fromUtf8(process_.readAll());
    // In a sanitizer build a finding changes the exit code; its report is passed on, so that the
    // test's log says what was found and where.
    if (output_.contains(QStringLiteral("Sanitizer")) || output_.contains(QStringLiteral("runtime error")))
        std::fputs(output_.toUtf8().constData(), stderr);
    // A crash's exit code means nothing, so -3 is returned in its place.
    if (process_.exitStatus() == QProcess::CrashExit)
        return -3;
    return process_.exitCode();
}
