#include "platform/windows/linux/X11ClientWindows.h"
#include "platform/windows/linux/XAtoms.h"

#include "platform/services/Services.h"
#include "platform/windows/SimulatedClientWindows.h"

#include <QGuiApplication>

#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>

namespace platform::windows {

namespace {

xcb_connection_t* display()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootOf(xcb_connection_t* connection)
{
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    return screen ? screen->root : 0;
}

// The 32-bit values of a property.
std::vector<std::uint32_t> cardinals(
    xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    std::vector<std::uint32_t> out;
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, property, type, 0, 65536), nullptr);
    if (r && r->format == 32 && r->type == type) {
        const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(r));
        out.assign(values, values + xcb_get_property_value_length(r) / 4);
    }
    std::free(r);
    return out;
}

} // namespace

std::vector<ClientWindow> X11ClientWindows::clients() const
{
    xcb_connection_t* connection = display();
    if (!connection)
        return {};
    const xcb_atom_t list = intern(connection, "_NET_CLIENT_LIST");
    const xcb_atom_t pid = intern(connection, "_NET_WM_PID");
    std::vector<ClientWindow> out;
    for (const std::uint32_t window : cardinals(connection, rootOf(connection), list, XCB_ATOM_WINDOW)) {
        ClientWindow client{window, std::nullopt};
        if (const auto pids = cardinals(connection, window, pid, XCB_ATOM_CARDINAL); !pids.empty())
            client.pid = pids.front();
        out.push_back(client);
    }
    return out;
}

void X11ClientWindows::close(std::uint32_t window)
{
    xcb_connection_t* connection = display();
    if (!connection)
        return;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = intern(connection, "_NET_CLOSE_WINDOW");
    message.data.data32[0] = XCB_CURRENT_TIME;
    message.data.data32[1] = 2; // from a pager or task list, as the standard names tools like this
    xcb_send_event(connection, 0, rootOf(connection),
        XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
        reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
}

std::unique_ptr<ClientWindows> makeClientWindows(const Services& services)
{
    if (services.simulates(platform::Area::windows))
        return std::make_unique<SimulatedClientWindows>();
    return std::make_unique<X11ClientWindows>();
}

} // namespace platform::windows
