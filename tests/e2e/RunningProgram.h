#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The real program, copied into a folder of its own (it keeps config.ini beside itself) and
// driven on an X display through xdotool, as a person would with keyboard and mouse.
class RunningProgram {
public:
    RunningProgram();
    // An installed program where it lies, started through `launcher` (a command that runs it as
    // another user, say) instead of directly.
    RunningProgram(QString program, QStringList launcher);
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    QString Folder() const { return folder_.path(); }
    QString SettingsFile() const { return folder_.filePath(QStringLiteral("config.ini")); }

    void Start(const QProcessEnvironment& environment);
    // The id of the visible window with exactly this title, or empty after the deadline.
    QString WaitForWindow(const QString& title, int milliseconds = 15000) const;
    // The ids of the visible windows with exactly this title, now.
    QStringList VisibleWindows(const QString& title) const;
    QRect Geometry(const QString& windowId) const;
    bool WaitForWindowGone(const QString& title, int milliseconds = 10000) const;

    // Gives the window the keyboard: without a window manager nobody does when a dialog closes.
    void Focus(const QString& windowId) const;
    // Key names as xdotool knows them ("Tab", "Escape", "ctrl+a").
    void Keys(const QStringList& keys) const;
    void Type(const QString& text) const;
    void ClickAt(int x, int y) const;

    // Waits for the process to end; -2 when it did not end in time, -3 when it crashed.
    int ExitCode(int milliseconds = 10000);
    // What the program has printed so far and, while it runs, a line saying so: for failure messages.
    QString Output();

private:
    QString Xdotool(const QStringList& arguments) const;

    QTemporaryDir folder_;
    QString program_;
    QStringList launcher_;
    QProcess process_;
    QProcessEnvironment environment_;
    QString output_;
};
