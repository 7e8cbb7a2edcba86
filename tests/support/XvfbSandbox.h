#pragma once

#include <QProcess>
#include <QString>

// A private X display (Xvfb, 1280 x 1024, no window manager) for tests that drive the real
// program. Stopped when the object goes.
class XvfbSandbox {
public:
    XvfbSandbox();
    ~XvfbSandbox();
    XvfbSandbox(const XvfbSandbox&) = delete;
    XvfbSandbox& operator=(const XvfbSandbox&) = delete;

    bool IsRunning() const { return !display_.isEmpty(); }
    // ":N", for DISPLAY.
    const QString& Display() const { return display_; }

private:
    QProcess server_;
    QString display_;
};
