/*
 * Watches an X display for windows being mapped and reports when each one appeared. Connect
 * subscribes to substructure events on the first screen's root window and interns the two atoms
 * that Title later needs. WaitForShown then drains the event queue and keeps only MapNotify
 * events. It reads each mapped window's title and stamps the time the event left the queue. Forget
 * empties the queue so that a later wait sees only windows mapped after it, and GeometryOf asks
 * the server where a window sits.
 */
#include "bench/WindowWatcher.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <poll.h>

std::unique_ptr<WindowWatcher> WindowWatcher::Connect(const std::string& display)
{
    // xcb_connect returns a connection object even when it fails, and that object must still be
    // disconnected, hence the check followed by xcb_disconnect.
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    // Only the first screen's root window is watched.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    // The watcher owns the connection from here on, so the early return below disconnects it
    // through the destructor.
    std::unique_ptr<WindowWatcher> watcher(new WindowWatcher(connection, screen->root));
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // The checked request combined with xcb_request_check makes the subscription a round trip, so
    // a refused event mask shows up here rather than as a wait that never receives an event.
    xcb_generic_error_t* error = xcb_request_check(
        connection, xcb_change_window_attributes_checked(connection, screen->root, XCB_CW_EVENT_MASK, &mask));
    if (error) {
        std::free(error);
        return nullptr;
    }
    // Title needs both atoms; if the reply fails, Atom yields XCB_ATOM_NONE.
    watcher->netWmName_ = watcher->Atom("_NET_WM_NAME");
    watcher->utf8String_ = watcher->Atom("UTF8_STRING");
    return watcher;
}

WindowWatcher::WindowWatcher(xcb_connection_t* connection, std::uint32_t root)
    : connection_(connection)
    , root_(root)
{
}

WindowWatcher::~WindowWatcher()
{
    xcb_disconnect(connection_);
}

std::uint32_t WindowWatcher::Atom(const char* name)
{
    // only_if_exists is 0, so the server creates the atom if it does not know it yet.
    const xcb_intern_atom_cookie_t cookie
        = xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection_, cookie, nullptr);
    const std::uint32_t atom = reply ? reply->atom : std::uint32_t { XCB_ATOM_NONE };
    std::free(reply);
    return atom;
}

std::string WindowWatcher::Title(std::uint32_t window)
{
    // Qt sets both names; the UTF-8 one carries Chinese titles exactly.
    const xcb_get_property_cookie_t cookie
        = xcb_get_property(connection_, 0, window, netWmName_, utf8String_, 0, 1024);
    // The request asks for at most 1024 32-bit units, so titles are cut at 4096 bytes; a window
    // without the property, or with it stored under another type, yields an empty value and so an
    // empty title.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection_, cookie, nullptr);
    std::string title;
    if (reply) {
        title.assign(static_cast<const char*>(xcb_get_property_value(reply)),
            static_cast<std::size_t>(xcb_get_property_value_length(reply)));
        std::free(reply);
    }
    return title;
}

void WindowWatcher::Forget()
{
    // A round trip first, so that everything the server has sent so far has arrived.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_))
        std::free(event);
}

std::optional<WindowWatcher::Shown> WindowWatcher::WaitForShown(
    const std::function<bool(const std::string& title)>& wanted, std::chrono::milliseconds timeout)
{
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        // Each pass drains every queued event; mapped windows whose title the predicate rejects
        // are consumed as well, so a later call never sees them.
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            // The time is read as the event comes off the queue and before the title round trip,
            // so the delay of that query is not counted.
            const Clock::time_point seen = Clock::now();
            // The high bit of response_type marks events sent by another client; masking it off
            // lets those MapNotify events count too.
            const bool mapped = (event->response_type & 0x7F) == XCB_MAP_NOTIFY;
            const std::uint32_t window
                = mapped ? reinterpret_cast<xcb_map_notify_event_t*>(event)->window : 0;
            std::free(event);
            if (mapped && wanted(Title(window)))
                return Shown { seen, window };
        }
        if (xcb_connection_has_error(connection_))
            return std::nullopt;
        // duration_cast truncates, so less than one millisecond left counts as none and ends the
        // wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        // poll sleeps until the socket is readable or the remaining time runs out; the loop then
        // drains the queue again and rechecks the deadline.
        pollfd descriptor { xcb_get_file_descriptor(connection_), POLLIN, 0 };
        ::poll(&descriptor, 1, static_cast<int>(left.count()));
    }
}

WindowWatcher::Geometry WindowWatcher::GeometryOf(std::uint32_t window)
{
    // A failed reply leaves all four fields at zero; x and y are relative to the window's parent.
    xcb_get_geometry_reply_t* reply
        = xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
    Geometry geometry;
    if (reply) {
        geometry = { reply->x, reply->y, reply->width, reply->height };
        std::free(reply);
    }
    return geometry;
}
