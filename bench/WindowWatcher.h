#pragma once

#include "bench/Clock.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

struct xcb_connection_t;

// Watches an X display for top-level windows being mapped: the moment a window is shown, seen
// by the X server itself rather than by polling. Without a window manager, top-level windows
// are the root's children, so the root's substructure events report them all.
class WindowWatcher {
public:
    struct Shown {
        Clock::time_point when;
        std::uint32_t window;
    };
    struct Geometry {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };

    // Null when the display does not answer. Events are collected from this call on.
    static std::unique_ptr<WindowWatcher> Connect(const std::string& display);
    ~WindowWatcher();
    WindowWatcher(const WindowWatcher&) = delete;
    WindowWatcher& operator=(const WindowWatcher&) = delete;

    // Drops the notifications collected so far.
    void Forget();
    // The first window mapped since the last call or Forget() whose title the predicate accepts; nothing at
    // the deadline.
    std::optional<Shown> WaitForShown(
        const std::function<bool(const std::string& title)>& wanted, std::chrono::milliseconds timeout);
    std::optional<Shown> WaitForShown(const std::string& title, std::chrono::milliseconds timeout)
    {
        return WaitForShown([&](const std::string& shown) { return shown == title; }, timeout);
    }
    Geometry GeometryOf(std::uint32_t window);

private:
    WindowWatcher(xcb_connection_t* connection, std::uint32_t root);
    std::uint32_t Atom(const char* name);
    std::string Title(std::uint32_t window);

    xcb_connection_t* connection_;
    std::uint32_t root_;
    std::uint32_t netWmName_ = 0;
    std::uint32_t utf8String_ = 0;
};
