/*
 * Records each window's enabled state and then disables it; the destructor restores those states
 * through QPointer, which skips windows deleted meanwhile.
 */
#include "platform/window/WindowDisabler.h"

WindowDisabler::WindowDisabler(const std::vector<QWidget*>& windows)
{
    for (QWidget* window : windows) {
        former_.emplace_back(window, window->isEnabled());
        window->setEnabled(false);
    }
}

WindowDisabler::~WindowDisabler()
{
    for (auto& [window, enabled] : former_) {
        if (window)
            window->setEnabled(enabled);
    }
}
