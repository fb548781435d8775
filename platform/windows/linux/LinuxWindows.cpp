/*
 * Carries out window traits, grabs and screen reads on X11 through Qt's own xcb connection, and
 * falls back to Qt's means when there is none. A changed record reaches apply, which writes
 * properties directly while the window is hidden and sends requests to the window manager while it
 * is visible. The event filter writes them again on each show. Both paths, and each focus change,
 * schedule one deferred restack that raises status and pop-up windows in level order. Requests
 * that wait for no reply must be followed by a flush, or they may linger in the buffer.
 */
#include "platform/windows/linux/LinuxWindows.h"
#include "platform/windows/linux/XAtoms.h"

#include "platform/windows/WindowsLog.h"
#include "platform/windows/linux/CompositorSelection.h"
#include "platform/windows/linux/XcbDesktopPixels.h"
#include "platform/windows/linux/XcbPresenter.h"

#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

namespace platform::windows {

namespace {

// The value of _NET_WM_DESKTOP that stands for all desktops.
constexpr std::uint32_t allDesktopsValue = 0xFFFFFFFF;
// Tells the window manager that the request comes from an ordinary application, not a pager.
constexpr std::uint32_t sourceApplication = 1;
constexpr std::uint32_t stateRemove = 0;
constexpr std::uint32_t stateAdd = 1;

// Looks for the hidden state among the window's states. It waits for the server on each call, and
// a failed or ill-typed reply counts as not hidden.
bool hiddenByWindowManager(xcb_connection_t* connection, xcb_window_t window)
{
    // Static, so the atoms are looked up on the first call and kept for later ones.
    static const xcb_atom_t state = intern(connection, "_NET_WM_STATE");
    static const xcb_atom_t hidden = intern(connection, "_NET_WM_STATE_HIDDEN");
    if (!state || !hidden)
        return false;
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, state, XCB_ATOM_ATOM, 0, 1024), nullptr);
    bool found = false;
    if (r && r->format == 32 && r->type == XCB_ATOM_ATOM) {
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
        // The length is in bytes and an atom takes four: 12 bytes are three atoms.
        const int count = xcb_get_property_value_length(r) / 4;
        for (int i = 0; i < count && !found; ++i)
            found = values[i] == hidden;
    }
    std::free(r);
    return found;
}

} // namespace

// The X side of the backend: the connection, the atoms looked up once in the constructor, and the
// helpers that turn traits into properties or messages. The helpers don't check the connection, so
// callers must.
struct LinuxWindows::Private {
    // Borrowed from Qt and never closed here; null means no X display, which each entry point
    // tests first.
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t state = 0, desktop = 0, currentDesktop = 0;
    xcb_atom_t above = 0, below = 0, sticky = 0, skipTaskbar = 0, skipPager = 0;
    xcb_atom_t windowType = 0, dockType = 0, normalType = 0;
    xcb_atom_t blurRegion = 0;
    // Widgets that already carry our event filter, and so the ones whose traits are written again
    // on Show.
    std::set<QObject*> filtered;
    // True while a restack waits in the event loop, so that further requests join it.
    bool restackPending = false;
    std::unique_ptr<CompositorSelection> compositor;

    // Waits for the server's answer, which is why the results are kept. The zero argument has the
    // server create a name it does not know; a failed reply gives 0.
    xcb_atom_t atom(const char* name) const
    {
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
        const xcb_atom_t a = r ? r->atom : 0;
        std::free(r);
        return a;
    }

    // The _NET_WM_STATE atoms that the traits stand for. Floating, status and popUp all give
    // "above", below gives "below", and normal gives neither. Focus and blur are handled
    // elsewhere, as they are not window states.
    std::vector<xcb_atom_t> wanted(const WindowTraits& t) const
    {
        std::vector<xcb_atom_t> atoms;
        if (t.level == Level::below)
            atoms.push_back(below);
        if (t.level >= Level::floating)
            atoms.push_back(above);
        if (t.allDesktops)
            atoms.push_back(sticky);
        if (t.skipsTaskbar)
            atoms.push_back(skipTaskbar);
        if (t.skipsPager)
            atoms.push_back(skipPager);
        return atoms;
    }

    // The states to take away: those the previous traits wanted and the new ones don't. Going from
    // floating with skipsTaskbar to normal with skipsTaskbar gives just "above".
    std::vector<xcb_atom_t> dropped(const WindowTraits& traits, const WindowTraits& previous) const
    {
        const std::vector<xcb_atom_t> now = wanted(traits);
        std::vector<xcb_atom_t> result;
        for (xcb_atom_t a : wanted(previous)) {
            if (std::find(now.begin(), now.end(), a) == now.end())
                result.push_back(a);
        }
        return result;
    }

    // Reads a property that holds a list of atoms; a missing property, a failed reply or another
    // type gives an empty list.
    std::vector<xcb_atom_t> atoms(xcb_window_t window, xcb_atom_t property) const
    {
        std::vector<xcb_atom_t> result;
        xcb_get_property_reply_t* r = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_ATOM, 0, 1024), nullptr);
        if (r && r->format == 32 && r->type == XCB_ATOM_ATOM) {
            const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
            result.assign(values, values + xcb_get_property_value_length(r) / 4);
        }
        std::free(r);
        return result;
    }

    // Status and pop-up windows are docks first: desktops whose panels are docks (a top bar) keep
    // docks above windows that merely stay above. Qt writes the types from the window flags (and
    // again whenever they change), so ours goes in front of Qt's rather than replacing them.
    void writeType(xcb_window_t window, const WindowTraits& traits, const WindowTraits& previous) const
    {
        const bool dock = traits.level >= Level::status;
        // Neither a dock now nor before: Qt's types are left exactly as they are.
        if (!dock && previous.level < Level::status)
            return;
        std::vector<xcb_atom_t> types = atoms(window, windowType);
        // Taking the dock type out first keeps it from appearing twice when the traits are applied
        // again. A list of {normal} becomes {dock, normal} for a status window and {normal} again
        // once it is lowered to floating.
        types.erase(std::remove(types.begin(), types.end(), dockType), types.end());
        if (dock)
            types.insert(types.begin(), dockType);
        else if (types.empty())
            types.push_back(normalType);
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, windowType, XCB_ATOM_ATOM, 32,
            static_cast<std::uint32_t>(types.size()), types.data());
    }

    // The window's own property, read by KWin at any time; an empty region blurs the whole window.
    void writeBlur(xcb_window_t window, const WindowTraits& traits, const WindowTraits& previous) const
    {
        if (traits.blursBehind)
            xcb_change_property(
                connection, XCB_PROP_MODE_REPLACE, window, blurRegion, XCB_ATOM_CARDINAL, 32, 0, nullptr);
        else if (previous.blursBehind)
            xcb_delete_property(connection, window, blurRegion);
    }

    // Before the map: the properties themselves, which the window manager reads when it manages it.
    void write(xcb_window_t window, const WindowTraits& traits, const WindowTraits& previous) const
    {
        // Starts from what is already there, so states set by Qt or others survive the replacing
        // write below.
        std::vector<xcb_atom_t> states = atoms(window, state);
        for (xcb_atom_t a : dropped(traits, previous))
            states.erase(std::remove(states.begin(), states.end(), a), states.end());
        for (xcb_atom_t a : wanted(traits)) {
            if (std::find(states.begin(), states.end(), a) == states.end())
                states.push_back(a);
        }
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32,
            static_cast<std::uint32_t>(states.size()), states.data());
        writeType(window, traits, previous);
        writeBlur(window, traits, previous);
        if (traits.allDesktops)
            xcb_change_property(
                connection, XCB_PROP_MODE_REPLACE, window, desktop, XCB_ATOM_CARDINAL, 32, 1, &allDesktopsValue);
        else if (previous.allDesktops)
            xcb_delete_property(connection, window, desktop);
    }

    // Sends a request about the window to the root window, with the event masks under which window
    // managers listen for such messages. The three values depend on the type: for a state they are
    // the action and up to two properties, with 0 for no second one.
    void message(xcb_window_t window, xcb_atom_t type, std::uint32_t a, std::uint32_t b, std::uint32_t c) const
    {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = type;
        event.data.data32[0] = a;
        event.data.data32[1] = b;
        event.data.data32[2] = c;
        event.data.data32[3] = sourceApplication;
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
            reinterpret_cast<const char*>(&event));
    }

    // After the map: the window manager owns the properties and is asked instead.
    void send(xcb_window_t window, const WindowTraits& traits, const WindowTraits& previous) const
    {
        // Most window managers read the type when they manage a window; it holds from the next show.
        writeType(window, traits, previous);
        writeBlur(window, traits, previous);
        // Removals go before additions, so a window going from below to floating loses "below"
        // before it gains "above" and never asks for both.
        for (xcb_atom_t a : dropped(traits, previous))
            message(window, state, stateRemove, a, 0);
        // All wanted states are sent, not just the new ones; adding a state that is already set
        // changes nothing.
        for (xcb_atom_t a : wanted(traits))
            message(window, state, stateAdd, a, 0);
        if (traits.allDesktops) {
            // The desktop message's second value is the source, not a second property.
            message(window, desktop, allDesktopsValue, sourceApplication, 0);
        } else if (previous.allDesktops) {
            // Leaving all desktops needs a desktop to land on, so the window goes to the one now
            // shown, or to desktop 0 if that cannot be read.
            xcb_get_property_reply_t* r = xcb_get_property_reply(
                connection, xcb_get_property(connection, 0, root, currentDesktop, XCB_ATOM_CARDINAL, 0, 1), nullptr);
            std::uint32_t current = 0;
            if (r && r->format == 32 && xcb_get_property_value_length(r) >= 4)
                current = *static_cast<const std::uint32_t*>(xcb_get_property_value(r));
            std::free(r);
            message(window, desktop, current, sourceApplication, 0);
        }
    }
};

// Looks up the connection and atoms, then starts following the compositor. Without an X display
// the atoms stay 0 and the object still works, through the Qt fallbacks.
LinuxWindows::LinuxWindows(QObject* parent) : Windows(parent), d(std::make_unique<Private>())
{
    if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        d->connection = x11->connection();
    if (d->connection) {
        d->root = xcb_setup_roots_iterator(xcb_get_setup(d->connection)).data->root;
        d->state = d->atom("_NET_WM_STATE");
        d->desktop = d->atom("_NET_WM_DESKTOP");
        d->currentDesktop = d->atom("_NET_CURRENT_DESKTOP");
        d->above = d->atom("_NET_WM_STATE_ABOVE");
        d->below = d->atom("_NET_WM_STATE_BELOW");
        d->sticky = d->atom("_NET_WM_STATE_STICKY");
        d->skipTaskbar = d->atom("_NET_WM_STATE_SKIP_TASKBAR");
        d->skipPager = d->atom("_NET_WM_STATE_SKIP_PAGER");
        d->windowType = d->atom("_NET_WM_WINDOW_TYPE");
        d->dockType = d->atom("_NET_WM_WINDOW_TYPE_DOCK");
        d->normalType = d->atom("_NET_WM_WINDOW_TYPE_NORMAL");
        d->blurRegion = d->atom("_KDE_NET_WM_BLUR_BEHIND_REGION");
        d->compositor = std::make_unique<CompositorSelection>(d->connection, [this](bool on) { setCompositing(on); });
        // The callback reports later changes only, so the state found at construction is passed on
        // here.
        setCompositing(d->compositor->running());
    } else {
        qCInfo(lcWindows) << "no X display; window levels and desktops are left to Qt";
    }
    // A focus change can go with a new stacking order, so the raised levels are put back on top
    // after each one.
    if (qGuiApp)
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &LinuxWindows::restackSoon);
}

LinuxWindows::~LinuxWindows() = default;

// The presenter works on this same borrowed connection, so it is of no use once Qt has closed it.
std::unique_ptr<Presenter> LinuxWindows::presenter(QWidget& widget)
{
    if (!d->connection)
        return nullptr;
    return std::make_unique<XcbPresenter>(d->connection, widget);
}

// Reads the area from the root window in X's pixels, and leaves it to Qt's screen grab when there
// is no connection, no screen holds the area's centre, or the read gives a null image.
QImage LinuxWindows::desktopPixels(const QRect& area)
{
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect frame = screen->geometry();
        if (!d->connection || !frame.contains(area.center()))
            continue;
        // Qt keeps a screen's corner in X's pixels and scales from there.
        const qreal ratio = screen->devicePixelRatio();
        // Only the offset within the screen is scaled, not the corner. For a screen at (1920, 0)
        // with ratio 2, an area at (2020, 50) of 300 × 200 points starts at (2120, 100) and covers
        // 600 × 400 pixels.
        const QPointF from = QPointF(area.topLeft() - frame.topLeft()) * ratio + QPointF(frame.topLeft());
        const QRect native(from.toPoint(), (QSizeF(area.size()) * ratio).toSize());
        QImage pixels = xcbDesktopPixels(d->connection, d->root, native);
        if (pixels.isNull())
            break;
        // Marks the image with its ratio so that it draws at the area's size in points, not twice
        // as large on a ratio 2 screen.
        pixels.setDevicePixelRatio(ratio);
        return pixels;
    }
    return Windows::desktopPixels(area);
}

// Takes the pointer, then the keyboard, waiting for the server's verdict on each. Either both are
// held on return or neither is.
bool LinuxWindows::grabInput(QWidget& window)
{
    if (!d->connection)
        return Windows::grabInput(window);
    const auto id = static_cast<xcb_window_t>(window.winId());
    // The window must be viewable: a window Qt just asked to map is, once the server has the request.
    xcb_flush(d->connection);
    constexpr std::uint16_t pointerEvents =
        XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION;
    // Owner events are on (the 1), so events over this program's windows go to those windows as
    // usual. Asynchronous modes keep events flowing; a synchronous grab would freeze them until
    // released by a further request.
    auto* pointer = xcb_grab_pointer_reply(d->connection,
        xcb_grab_pointer(d->connection, 1, id, pointerEvents, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE,
            XCB_NONE, XCB_CURRENT_TIME),
        nullptr);
    // No reply at all, as on a broken connection, counts as a refusal.
    const bool pointerHeld = pointer && pointer->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(pointer);
    if (!pointerHeld)
        return false;
    auto* keyboard = xcb_grab_keyboard_reply(d->connection,
        xcb_grab_keyboard(d->connection, 1, id, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
    const bool keyboardHeld = keyboard && keyboard->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(keyboard);
    if (!keyboardHeld) {
        xcb_ungrab_pointer(d->connection, XCB_CURRENT_TIME);
        // An ungrab has no reply to wait for, so without the flush the pointer could stay held
        // after false is returned.
        xcb_flush(d->connection);
        return false;
    }
    return true;
}

// The grabs belong to the X client, not to one window, so with a connection the window argument
// plays no part.
void LinuxWindows::releaseInput(QWidget& window)
{
    if (!d->connection) {
        Windows::releaseInput(window);
        return;
    }
    xcb_ungrab_keyboard(d->connection, XCB_CURRENT_TIME);
    xcb_ungrab_pointer(d->connection, XCB_CURRENT_TIME);
    xcb_flush(d->connection);
}

// Brings the native window in line with the traits. The Qt attribute is set even without X, since
// it needs no connection. The previous traits matter because they tell which states were ours to
// remove.
void LinuxWindows::apply(QWidget& window, const WindowTraits& traits, const WindowTraits& previous)
{
    window.setAttribute(Qt::WA_ShowWithoutActivating, traits.nonActivating);
    if (!d->connection)
        return;
    // winId() creates the native window if need be, so the handle asked for next exists even
    // before the first show.
    const auto id = static_cast<xcb_window_t>(window.winId());
    // Qt's xcb backend reads this property of the native window when it maps it.
    if (QWindow* handle = window.windowHandle())
        handle->setProperty("_q_showWithoutActivating", traits.nonActivating);
    // insert reports true the first time only, so the filter and the cleanup are set up once for
    // each window. The cleanup also lets a later widget at the same address get its own.
    if (d->filtered.insert(&window).second) {
        window.installEventFilter(this);
        connect(&window, &QObject::destroyed, this, [this](QObject* gone) { d->filtered.erase(gone); });
    }
    // Once the window is shown, its states are the window manager's to change, so they are
    // requested by message; before that, the properties are written for it to read.
    if (window.isVisible())
        d->send(id, traits, previous);
    else
        d->write(id, traits, previous);
    xcb_flush(d->connection);
    restackSoon();
}

bool LinuxWindows::eventFilter(QObject* watched, QEvent* event)
{
    // A widget hears Show before Qt maps its window: the window manager dropped our states when it
    // was hidden, so they are written again for it to read.
    if (event->type() == QEvent::Show && d->connection && d->filtered.count(watched) != 0) {
        // The cast holds because apply puts nothing but widgets into the set.
        auto* window = static_cast<QWidget*>(watched);
        const WindowTraits t = traits(*window);
        if (QWindow* handle = window->windowHandle())
            handle->setProperty("_q_showWithoutActivating", t.nonActivating);
        // With the same traits as old and new, nothing counts as dropped: wanted states are added
        // if missing and the others stay.
        d->write(static_cast<xcb_window_t>(window->winId()), t, t);
        xcb_flush(d->connection);
        restackSoon();
    }
    // The base class watches visibility through this same filter, so it must see the event too.
    return Windows::eventFilter(watched, event);
}

// Gathers requests: three setters called in a row lead to one restack, run when control returns to
// the event loop. The timer is tied to this object and does not fire after its destruction.
void LinuxWindows::restackSoon()
{
    if (d->restackPending || !d->connection)
        return;
    d->restackPending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the work, so a request that arises during the raising is scheduled rather
        // than lost.
        d->restackPending = false;
        restack();
    });
}

// Raises from the lowest level to the highest, so the last one raised ends on top: with a pop-up
// and a status window, the status window is raised first and the pop-up then goes over it. Hidden
// windows and levels below status are not touched.
void LinuxWindows::restack()
{
    auto windows = known();
    std::stable_sort(
        windows.begin(), windows.end(), [](const auto& a, const auto& b) { return a.second.level < b.second.level; });
    for (const auto& [window, t] : windows) {
        if (t.level >= Level::status && window->isVisible())
            window->raise();
    }
}

// Adds the window manager's own hidden state to Qt's view of the window. Without an X connection
// Qt's answer stands.
bool LinuxWindows::isSeen(const QWidget& window) const
{
    if (!Windows::isSeen(window))
        return false;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return true;
    // internalWinId() gives the existing id without creating a native window; the base check above
    // has already made sure there is a handle.
    return !hiddenByWindowManager(x11->connection(), static_cast<xcb_window_t>(window.internalWinId()));
}

} // namespace platform::windows
