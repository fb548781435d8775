/*
 * Tells whether a widget can really be seen under X11, by adding the window manager's own hidden
 * state to the base class's answer. isSeen() asks the base class first and reads the window's
 * property, waiting for the server, only when that says yes.
 */
#include "platform/windows/linux/LinuxWindows.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace platform::windows {

namespace {

xcb_atom_t intern(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t atom = r ? r->atom : 0;
    std::free(r);
    return atom;
}

bool hiddenByWindowManager(xcb_connection_t* connection, xcb_window_t window)
{
    static const xcb_atom_t state = intern(connection, "_NET_WM_STATE");
    static const xcb_atom_t hidden = intern(connection, "_NET_WM_STATE_HIDDEN");
    if (!state || !hidden)
        return false;
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, state, XCB_ATOM_ATOM, 0, 1024), nullptr);
    bool found = false;
    if (r && r->format == 32 && r->type == XCB_ATOM_ATOM) {
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
        // The length comes in bytes and an atom takes four, so 12 bytes are 3 atoms.
        const int count = xcb_get_property_value_length(r) / 4;
        for (int i = 0; i < count && !found; ++i)
            found = values[i] == hidden;
    }
    std::free(r);
    return found;
}

} // namespace

bool LinuxWindows::isSeen(const QWidget& window) const
{
    if (!Windows::isSeen(window))
        return false;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return true;
    // internalWinId() creates no native window; its zero for a missing one makes the request fail,
    // which counts as not hidden.
    return !hiddenByWindowManager(x11->connection(), static_cast<xcb_window_t>(window.internalWinId()));
}

} // namespace platform::windows
