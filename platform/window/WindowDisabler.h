#pragma once

#include <QPointer>
#include <QWidget>

#include <utility>
#include <vector>

// Disables the given windows for as long as it lives and then gives each window that still
// exists the enabled state it had before.
class WindowDisabler {
public:
    explicit WindowDisabler(const std::vector<QWidget*>& windows);
    ~WindowDisabler();
    WindowDisabler(const WindowDisabler&) = delete;
    WindowDisabler& operator=(const WindowDisabler&) = delete;

private:
    std::vector<std::pair<QPointer<QWidget>, bool>> former_;
};
