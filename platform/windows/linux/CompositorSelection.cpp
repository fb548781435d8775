/*
 * Tracks the owner of the compositor selection and calls back when it gains or loses one. The
 * constructor interns the selection's name, sets up an XFixes watch on a small window of its own,
 * and then reads the present owner without calling back. Later changes come through the native
 * event filter, which compares them with the stored state. The connection is borrowed and must
 * outlive the object, since the destructor still sends requests on it.
 */
#include "platform/windows/linux/CompositorSelection.h"

#include <QCoreApplication>

#include <xcb/xfixes.h>

#include <cstdlib>
#include <string>

namespace platform::windows {

namespace {

// The screen DISPLAY names (":0.1" is screen 1); Qt's windows live there.
int screenNumber()
{
    int screen = 0;
    char* host = nullptr;
    int display = 0;
    // xcb_parse_display returns 0 on failure, in which case host was not allocated and needs no
    // freeing.
    if (xcb_parse_display(nullptr, &host, &display, &screen) == 0)
        return 0;
    std::free(host);
    return screen;
}

// Counts the number down while stepping through the roots: 0 gives the first screen, 1 the second.
// A number past the end falls back to the first.
xcb_screen_t* screenAt(xcb_connection_t* connection, int number)
{
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem; xcb_screen_next(&it), --number) {
        if (number == 0)
            return it.data;
    }
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
}

} // namespace

CompositorSelection::CompositorSelection(xcb_connection_t* connection, std::function<void(bool)> changed)
    : m_connection(connection), m_changed(std::move(changed))
{
    const int number = screenNumber();
    const std::string name = "_NET_WM_CM_S" + std::to_string(number);
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr);
    m_selection = atom ? atom->atom : 0;
    std::free(atom);
    if (!m_selection)
        return;

    // This reply belongs to the connection's cache and must not be freed, unlike the others here.
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
    if (xfixes && xfixes->present) {
        // The extension answers a client only once it has said which version it speaks.
        std::free(xcb_xfixes_query_version_reply(connection,
            xcb_xfixes_query_version(connection, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION), nullptr));
        // The server assigns extension event numbers at run time, so the filter must add this base
        // to the XFixes constant.
        m_firstEvent = xfixes->first_event;
        // A window of our own, so Qt's own selection watches stay untouched.
        m_listener = xcb_generate_id(connection);
        xcb_screen_t* screen = screenAt(connection, number);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, m_listener, screen->root, -1, -1, 1, 1, 0,
            XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_xfixes_select_selection_input(connection, m_listener, m_selection,
            XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    // Read after the watch is set, so no change falls between the two.
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, m_selection), nullptr);
    m_running = owner && owner->owner != XCB_NONE;
    std::free(owner);
}

CompositorSelection::~CompositorSelection()
{
    // Without a listener no filter was installed and no window made, so there is nothing to undo.
    if (!m_listener)
        return;
    if (auto* app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
    xcb_destroy_window(m_connection, m_listener);
    xcb_flush(m_connection);
}

bool CompositorSelection::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events sent by a client; masking it leaves the event number.
    if ((event->response_type & 0x7f) != m_firstEvent + XCB_XFIXES_SELECTION_NOTIFY)
        return false;
    const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
    if (notify->window != m_listener || notify->selection != m_selection)
        return false;
    // The other two subtypes mean that the owner's window or client has gone, so they count as not
    // running whatever the owner field holds.
    const bool running = notify->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER && notify->owner != XCB_NONE;
    // A change made between setting the watch and reading the owner is both in the first reading
    // and in an event; this comparison drops the repeat.
    if (running != m_running) {
        m_running = running;
        m_changed(running);
    }
    // False even for our own event, so that Qt goes on handling it.
    return false;
}

} // namespace platform::windows
