/*
 * Reads the window manager's picture of the desktop over Qt's own xcb connection and asks it to
 * close or activate windows. desktop() sends the requests for all windows before it reads the
 * first window's replies, and keeps its atom table between calls; clients() and icon() look their
 * atoms up by name each time. Replies pass through small helpers that turn a wrong type or shape
 * into an empty value, since other programs write these properties. Without an X11 connection the
 * reads return empty results and the requests do nothing.
 */
#include "platform/windows/linux/X11ClientWindows.h"
#include "platform/windows/linux/XAtoms.h"

#include "platform/services/Services.h"
#include "platform/windows/WindowIcon.h"
#include "platform/windows/SimulatedClientWindows.h"

#include <QGuiApplication>

#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <xcb/xcb.h>

namespace platform::windows {

namespace {

// Null outside X11 or before the application object exists. The connection belongs to Qt, so
// nothing here closes it.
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

// Owns a reply that xcb allocated and frees it at the end of the scope. Copying is off because two
// owners would free the same memory twice.
template <typename T>
struct Reply {
    explicit Reply(T* r) : reply(r) {}
    ~Reply() { std::free(reply); }
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;
    T* operator->() const { return reply; }
    explicit operator bool() const { return reply != nullptr; }
    T* reply;
};

// Only sends the request; the reply is collected later through the cookie, which is what lets
// desktop() send many at once. The limit counts 32-bit units, so 65536 means 256 KiB.
xcb_get_property_cookie_t ask(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    return xcb_get_property(c, 0, window, property, type, 0, 65536);
}

// The 32-bit values of a property reply of the expected type; empty for any other shape.
std::vector<std::uint32_t> cardinals(xcb_connection_t* c, xcb_get_property_cookie_t cookie, xcb_atom_t type)
{
    std::vector<std::uint32_t> out;
    Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(c, cookie, nullptr));
    if (r && r->format == 32 && r->type == type) {
        const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(r.reply));
        // The reply gives its length in bytes: 20 bytes become 5 values.
        out.assign(values, values + xcb_get_property_value_length(r.reply) / 4);
    }
    return out;
}

// The bytes of an 8-bit property reply of the expected type; absent for any other shape.
std::optional<QByteArray> bytes(xcb_connection_t* c, xcb_get_property_cookie_t cookie, xcb_atom_t type)
{
    Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(c, cookie, nullptr));
    // An expected type of XCB_NONE, as an unresolved atom gives, is refused outright: in a request
    // it means any type, so a match would prove nothing.
    if (!r || r->format != 8 || r->type != type || type == XCB_NONE)
        return std::nullopt;
    return QByteArray(
        static_cast<const char*>(xcb_get_property_value(r.reply)), xcb_get_property_value_length(r.reply));
}

// A text property: one UTF-8 string, a trailing NUL allowed.
std::optional<QString> text(const std::optional<QByteArray>& value)
{
    if (!value)
        return std::nullopt;
    QByteArray v = *value;
    // "abc" with a trailing NUL gives "abc"; a NUL left inside, or nothing left after the chop,
    // makes the property count as absent.
    if (v.endsWith('\0'))
        v.chop(1);
    if (v.isEmpty() || v.contains('\0'))
        return std::nullopt;
    return QString::fromUtf8(v);
}

// For properties that hold exactly one number: an empty list and one with several values both
// count as absent.
std::optional<std::uint32_t> single(const std::vector<std::uint32_t>& values)
{
    return values.size() == 1 ? std::optional<std::uint32_t>(values.front()) : std::nullopt;
}

// Only the ends of the names: Atoms puts the prefix in front for the server, and callers see the
// short form, such as "DOCK" for _NET_WM_WINDOW_TYPE_DOCK.
constexpr std::array knownTypes{"NORMAL", "DESKTOP", "DOCK", "TOOLBAR", "MENU", "UTILITY", "SPLASH", "DIALOG",
    "DROPDOWN_MENU", "POPUP_MENU", "TOOLTIP", "NOTIFICATION"};
constexpr std::array knownStates{"MODAL", "STICKY", "MAXIMIZED_VERT", "MAXIMIZED_HORZ", "SHADED", "SKIP_TASKBAR",
    "SKIP_PAGER", "HIDDEN", "FULLSCREEN", "ABOVE", "BELOW", "DEMANDS_ATTENTION", "FOCUSED"};

} // namespace

// The atoms desktop() needs, looked up together: the constructor sends every request first and
// then collects the replies in the same order, so the wait is about one round trip instead of one
// per name.
struct X11ClientWindows::Atoms {
    explicit Atoms(xcb_connection_t* c) : connection(c)
    {
        // The order here must match got[0] to got[13] below; a name added in the middle shifts
        // every later index.
        for (const char* name : {"_NET_CLIENT_LIST", "_NET_CLIENT_LIST_STACKING", "_NET_ACTIVE_WINDOW",
                 "_NET_CURRENT_DESKTOP", "_NET_WM_PID", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_DESKTOP",
                 "_NET_FRAME_EXTENTS", "_NET_WM_WINDOW_OPACITY", "_GTK_APPLICATION_ID", "_KDE_NET_WM_DESKTOP_FILE",
                 "UTF8_STRING", "_NET_WM_ICON"})
            cookies.push_back(xcb_intern_atom(c, 0, std::strlen(name), name));
        for (const char* name : knownTypes)
            named(&types, "_NET_WM_WINDOW_TYPE_", name);
        for (const char* name : knownStates)
            named(&states, "_NET_WM_STATE_", name);
        std::vector<xcb_atom_t> got;
        for (auto cookie : cookies) {
            Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(c, cookie, nullptr));
            // A failed lookup still takes its place as zero, so that the indices after it stay
            // right.
            got.push_back(r ? r->atom : 0);
        }
        clientList = got[0];
        stackingList = got[1];
        activeWindow = got[2];
        currentDesktop = got[3];
        pid = got[4];
        windowType = got[5];
        state = got[6];
        wmDesktop = got[7];
        frameExtents = got[8];
        opacity = got[9];
        gtkApplicationID = got[10];
        kdeDesktopFile = got[11];
        utf8String = got[12];
        icon = got[13];
        // Fourteen fixed names come first, so the 12 types take indices 14 to 25 and the 13 states
        // 26 to 38.
        std::size_t i = 14;
        for (auto& entry : types)
            entry.first = got[i++];
        for (auto& entry : states)
            entry.first = got[i++];
    }

    // Adds the cookie and the table entry in step, which is what lets the constructor fill in the
    // atoms by position. The entry's atom stays zero until then.
    void named(std::vector<std::pair<xcb_atom_t, QByteArray>>* into, const char* prefix, const char* name)
    {
        const QByteArray full = QByteArray(prefix) + name;
        cookies.push_back(xcb_intern_atom(connection, 0, full.size(), full.constData()));
        into->emplace_back(0, QByteArray(name));
    }

    // Translates atoms to short names in the property's order and drops those not in the table. A
    // zero entry is a name whose lookup failed and must not match a zero in the property.
    static std::vector<QByteArray> names(
        const std::vector<std::uint32_t>& atoms, const std::vector<std::pair<xcb_atom_t, QByteArray>>& known)
    {
        std::vector<QByteArray> out;
        for (const std::uint32_t atom : atoms)
            for (const auto& [value, name] : known)
                if (value != 0 && value == atom)
                    out.push_back(name);
        return out;
    }

    // Atoms hold only for the server that gave them, so desktop() compares this with the current
    // connection.
    xcb_connection_t* connection;
    std::vector<xcb_intern_atom_cookie_t> cookies;
    xcb_atom_t clientList = 0, stackingList = 0, activeWindow = 0, currentDesktop = 0, pid = 0, windowType = 0,
               state = 0, wmDesktop = 0, frameExtents = 0, opacity = 0, gtkApplicationID = 0, kdeDesktopFile = 0,
               utf8String = 0, icon = 0;
    std::vector<std::pair<xcb_atom_t, QByteArray>> types;
    std::vector<std::pair<xcb_atom_t, QByteArray>> states;
};

X11ClientWindows::X11ClientWindows() = default;

// Defined here because the unique_ptr needs the complete Atoms type to delete it.
X11ClientWindows::~X11ClientWindows() = default;

// The short listing, with only window and process ids. It waits for the server once per window,
// unlike desktop().
std::vector<ClientWindow> X11ClientWindows::clients() const
{
    xcb_connection_t* connection = display();
    if (!connection)
        return {};
    const xcb_atom_t list = intern(connection, "_NET_CLIENT_LIST");
    const xcb_atom_t pid = intern(connection, "_NET_WM_PID");
    std::vector<ClientWindow> out;
    const xcb_window_t root = rootOf(connection);
    for (const std::uint32_t window :
        cardinals(connection, ask(connection, root, list, XCB_ATOM_WINDOW), XCB_ATOM_WINDOW)) {
        ClientWindow client{window, std::nullopt};
        // The process id stays absent unless the property holds exactly one value.
        if (const auto pids = cardinals(connection, ask(connection, window, pid, XCB_ATOM_CARDINAL), XCB_ATOM_CARDINAL);
            pids.size() == 1)
            client.pid = pids.front();
        out.push_back(client);
    }
    return out;
}

DesktopState X11ClientWindows::desktop() const
{
    xcb_connection_t* c = display();
    if (!c)
        return {};
    if (!m_atoms || m_atoms->connection != c)
        m_atoms = std::make_unique<Atoms>(c);
    const Atoms& a = *m_atoms;
    const xcb_window_t root = rootOf(c);
    // All three root requests go out before the first reply is awaited.
    const auto stackingCookie = ask(c, root, a.stackingList, XCB_ATOM_WINDOW);
    const auto activeCookie = ask(c, root, a.activeWindow, XCB_ATOM_WINDOW);
    const auto desktopCookie = ask(c, root, a.currentDesktop, XCB_ATOM_CARDINAL);

    DesktopState state;
    const std::vector<std::uint32_t> ids = cardinals(c, stackingCookie, XCB_ATOM_WINDOW);
    // The property may hold None when no window is active; that is reported as absent, not as
    // window 0.
    if (const auto active = single(cardinals(c, activeCookie, XCB_ATOM_WINDOW)); active && *active != XCB_NONE)
        state.activeWindow = active;
    state.currentDesktop = single(cardinals(c, desktopCookie, XCB_ATOM_CARDINAL));

    // The pending requests of one window; asked[i] belongs to ids[i].
    struct Asked {
        xcb_get_property_cookie_t pid, type, states, desktop, extents, opacity, gtkID, kdeFile, wmClass;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t position;
        xcb_get_window_attributes_cookie_t attributes;
    };
    std::vector<Asked> asked;
    asked.reserve(ids.size());
    // The values must follow the member order of Asked: the first nine share one type, so the
    // compiler would not notice a swap. With 30 windows this sends 360 requests, yet waits for
    // roughly one round trip. The name properties are read only up to 256 bytes, WM_CLASS up to
    // 512.
    for (const std::uint32_t w : ids)
        asked.push_back({ask(c, w, a.pid, XCB_ATOM_CARDINAL), ask(c, w, a.windowType, XCB_ATOM_ATOM),
            ask(c, w, a.state, XCB_ATOM_ATOM), ask(c, w, a.wmDesktop, XCB_ATOM_CARDINAL),
            ask(c, w, a.frameExtents, XCB_ATOM_CARDINAL), ask(c, w, a.opacity, XCB_ATOM_CARDINAL),
            xcb_get_property(c, 0, w, a.gtkApplicationID, a.utf8String, 0, 64),
            xcb_get_property(c, 0, w, a.kdeDesktopFile, a.utf8String, 0, 64),
            xcb_get_property(c, 0, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 128), xcb_get_geometry(c, w),
            xcb_translate_coordinates(c, w, root, 0, 0), xcb_get_window_attributes(c, w)});
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const Asked& q = asked[i];
        ClientWindow w{ids[i], std::nullopt};
        if (const auto pid = single(cardinals(c, q.pid, XCB_ATOM_CARDINAL)))
            w.pid = *pid;
        w.types = Atoms::names(cardinals(c, q.type, XCB_ATOM_ATOM), a.types);
        w.states = Atoms::names(cardinals(c, q.states, XCB_ATOM_ATOM), a.states);
        w.desktop = single(cardinals(c, q.desktop, XCB_ATOM_CARDINAL));
        const auto extents = cardinals(c, q.extents, XCB_ATOM_CARDINAL);
        w.opacity = single(cardinals(c, q.opacity, XCB_ATOM_CARDINAL));
        w.gtkApplicationID = text(bytes(c, q.gtkID, a.utf8String));
        w.kdeDesktopFile = text(bytes(c, q.kdeFile, a.utf8String));
        // WM_CLASS is two NUL-terminated Latin-1 names, instance then class.
        if (const auto names = bytes(c, q.wmClass, XCB_ATOM_STRING)) {
            // The final NUL makes an extra empty part: "xterm", "XTerm" and their terminators
            // split into three, hence the test for at least two.
            const QList<QByteArray> parts = names->split('\0');
            if (parts.size() >= 2 && !parts[0].isEmpty())
                w.wmInstance = QString::fromLatin1(parts[0]);
            if (parts.size() >= 2 && !parts[1].isEmpty())
                w.wmClass = QString::fromLatin1(parts[1]);
        }
        // All three replies are taken before the test below, so that a vanished window leaves none
        // of them waiting in xcb.
        Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, q.geometry, nullptr));
        Reply<xcb_translate_coordinates_reply_t> position(xcb_translate_coordinates_reply(c, q.position, nullptr));
        Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(c, q.attributes, nullptr));
        if (!geometry || !position)
            continue; // gone while we asked
        // The position is the window's own origin translated to the root, because the geometry's x
        // and y are relative to the parent, which may be the window manager's frame.
        QRect frame(position->dst_x, position->dst_y, geometry->width, geometry->height);
        // A client area of 800x600 at 100,130 with extents 5, 5, 30, 5 gives a frame of 810x635 at
        // 95,100.
        if (extents.size() == 4) // left, right, top, bottom
            frame.adjust(-static_cast<int>(extents[0]), -static_cast<int>(extents[2]), static_cast<int>(extents[1]),
                static_cast<int>(extents[3]));
        w.frame = frame;
        // Viewable means the window and all its ancestors are mapped; missing attributes count as
        // not mapped.
        w.mapped = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        // Keeps the order of the stacking list, which the standard defines as bottom to top.
        state.stacking.push_back(std::move(w));
    }
    return state;
}

namespace {

// A request about a managed window to the window manager, sent to the root as the standard says.
void askWindowManager(std::uint32_t window, const char* request, std::uint32_t first, std::uint32_t second)
{
    xcb_connection_t* connection = display();
    if (!connection)
        return;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    // The window the request is about; the event itself is sent to the root.
    message.window = window;
    message.type = intern(connection, request);
    message.data.data32[0] = first;
    message.data.data32[1] = second;
    // With these masks the server delivers the event to clients that selected substructure events
    // on the root, as a window manager does.
    xcb_send_event(connection, 0, rootOf(connection),
        XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
        reinterpret_cast<const char*>(&message));
    // Without the flush the event could wait in xcb's buffer until something else is sent.
    xcb_flush(connection);
}

// The source the standard gives pagers and task lists: a direct user action.
constexpr std::uint32_t fromTaskList = 2;

} // namespace

void X11ClientWindows::close(std::uint32_t window)
{
    // This message takes the time first and the source second. It is only a request, so the window
    // may stay open.
    askWindowManager(window, "_NET_CLOSE_WINDOW", XCB_CURRENT_TIME, fromTaskList);
}

void X11ClientWindows::activate(std::uint32_t window)
{
    // Here the source comes first and the time second, the reverse of the close message.
    askWindowManager(window, "_NET_ACTIVE_WINDOW", fromTaskList, XCB_CURRENT_TIME);
}

// Returns a null image when the property is missing, has another type or is longer than the limit.
QImage X11ClientWindows::icon(std::uint32_t window, int pixels) const
{
    xcb_connection_t* c = display();
    if (!c)
        return {};
    // At most 1 MiB of another program's property is read.
    constexpr std::uint32_t longs = (1u << 20) / 4;
    const auto cookie = xcb_get_property(c, 0, window, intern(c, "_NET_WM_ICON"), XCB_ATOM_CARDINAL, 0, longs);
    Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(c, cookie, nullptr));
    // Bytes left over mean the property passed the limit; it is refused whole, because a cut-off
    // icon list could end in the middle of an image.
    if (!r || r->format != 32 || r->type != XCB_ATOM_CARDINAL || r->bytes_after != 0)
        return {};
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(r.reply));
    // The count passed on is in 32-bit values, not bytes.
    return windowIcon(values, static_cast<std::size_t>(xcb_get_property_value_length(r.reply)) / 4, pixels);
}

// Simulation is decided here once, so the classes themselves need no test for it.
std::unique_ptr<ClientWindows> makeClientWindows(const Services& services)
{
    if (services.simulates(platform::Area::windows))
        return std::make_unique<SimulatedClientWindows>();
    return std::make_unique<X11ClientWindows>();
}

} // namespace platform::windows
