/*
 * Turns property changes on the X root window and its listed client windows into rereads of the
 * desktop. The socket notifier wakes readEvents(), which drains the queue and, if a notice
 * matters, starts a zero-interval timer; its timeout refreshes the watched set and then calls
 * reread(). Without a display the connection stays null, and watchClients() and readEvents()
 * return at once.
 */
#include "platform/windows/linux/X11DesktopWatch.h"
#include "platform/windows/linux/XAtoms.h"

#include "platform/windows/WindowsLog.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cstdlib>
#include <set>

#include <xcb/xcb.h>

namespace platform::windows {

struct X11DesktopWatch::Private {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t clientList = 0, stackingList = 0, activeWindow = 0, currentDesktop = 0, state = 0;
    // The client windows whose event mask is already set on this connection, as of the last list
    // read.
    std::set<xcb_window_t> watched;
    std::unique_ptr<QSocketNotifier> notifier;
    QTimer rereadSoon;

    ~Private()
    {
        notifier.reset(); // before its descriptor closes
        if (connection)
            xcb_disconnect(connection);
    }
};

X11DesktopWatch::X11DesktopWatch(ClientWindows& windows, QObject* parent)
    : DesktopWatch(windows, parent), d(std::make_unique<Private>())
{
    d->rereadSoon.setSingleShot(true);
    d->rereadSoon.setInterval(0);
    // Clients are selected before the reread, so a state change that comes after the reading still
    // arrives as an event.
    connect(&d->rereadSoon, &QTimer::timeout, this, [this] {
        watchClients();
        reread();
    });
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        // xcb_connect() returns an object even when it fails, and that object has to be
        // disconnected too.
        xcb_disconnect(c);
        qCInfo(lcWindows) << "no X display; the desktop is not watched";
        return;
    }
    d->connection = c;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    d->root = screen ? screen->root : 0;
    d->clientList = intern(c, "_NET_CLIENT_LIST");
    d->stackingList = intern(c, "_NET_CLIENT_LIST_STACKING");
    d->activeWindow = intern(c, "_NET_ACTIVE_WINDOW");
    d->currentDesktop = intern(c, "_NET_CURRENT_DESKTOP");
    d->state = intern(c, "_NET_WM_STATE");
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Selected before the first list is read, so a client added in between still gives a notice.
    xcb_change_window_attributes(c, d->root, XCB_CW_EVENT_MASK, &mask);
    watchClients();
    d->notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c), QSocketNotifier::Read);
    connect(d->notifier.get(), &QSocketNotifier::activated, this, &X11DesktopWatch::readEvents);
    QTimer::singleShot(0, this, &X11DesktopWatch::readEvents);
}

X11DesktopWatch::~X11DesktopWatch() = default;

bool X11DesktopWatch::listening() const
{
    return d->connection != nullptr;
}

void X11DesktopWatch::watchClients()
{
    xcb_connection_t* c = d->connection;
    if (!c)
        return;
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, d->root, d->clientList, XCB_ATOM_WINDOW, 0, 65536), nullptr);
    // Stays empty when the reply is missing or of another type; the windows are then selected anew
    // once the list is back.
    std::set<xcb_window_t> now;
    if (r && r->format == 32 && r->type == XCB_ATOM_WINDOW) {
        const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(r));
        // The length is in bytes and an id takes four, so 12 bytes give three windows.
        now.insert(ids, ids + xcb_get_property_value_length(r) / 4);
    }
    std::free(r);
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    for (const xcb_window_t w : now)
        if (!d->watched.contains(w))
            xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, &mask);
    // Windows that left the list are forgotten, so an id that comes back is selected again.
    d->watched = std::move(now);
    xcb_flush(c);
    // The reply above may have pulled events into xcb's queue, where the notifier cannot see them.
    QTimer::singleShot(0, this, &X11DesktopWatch::readEvents);
}

void X11DesktopWatch::readEvents()
{
    xcb_connection_t* c = d->connection;
    if (!c)
        return;
    if (xcb_connection_has_error(c)) {
        qCWarning(lcWindows) << "the X connection broke; the desktop is no longer watched";
        // A broken socket stays readable, so an enabled notifier would fire without end.
        d->notifier->setEnabled(false);
        return;
    }
    bool relevant = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
        // The top bit marks events sent by another client; masked off, 156 becomes 28, the code of
        // PropertyNotify.
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            const auto* e = reinterpret_cast<xcb_property_notify_event_t*>(event);
            if (e->window == d->root)
                relevant |= e->atom == d->clientList || e->atom == d->stackingList || e->atom == d->activeWindow
                    || e->atom == d->currentDesktop;
            else
                relevant |= e->atom == d->state;
        }
        // Errors come from windows that went away while we watched them: nothing to do.
        std::free(event);
    }
    // Starting a running timer restarts it, so ten notices drained here lead to one timeout.
    if (relevant)
        d->rereadSoon.start();
}

} // namespace platform::windows
