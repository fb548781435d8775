/*
 * Keeps a snapshot of the X server's monitors, struts and work area, read with blocking xcb
 * requests. open() connects, selects events on the root and looks up the atoms; the constructor
 * then takes the first snapshot and hooks a notifier to the socket. From there readEvents() drains
 * the event queue and, if something relevant came, starts a zero-delay timer, whose refresh()
 * reads everything again and emits changed() only when the result differs. The getters hand out
 * the snapshot and ask the server nothing.
 */
#include "platform/screens/linux/X11Displays.h"

#include "platform/screens/ScreensLog.h"

#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QTimer>

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <set>

namespace platform::screens {

namespace {

// libxcb allocates replies with malloc, so they must go back through free() and not delete.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// Enough for an EDID with three extension blocks; only the base block counts for the id.
constexpr std::uint32_t edidWords = 128;

} // namespace

struct X11Displays::Private {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    QSize rootSize;
    // Belongs to xcb's extension cache of the connection, so it is never freed here.
    const xcb_query_extension_reply_t* randr = nullptr;
    bool monitorsRequest = false; // RandR 1.5
    xcb_atom_t clientList = 0, workArea = 0, currentDesktop = 0, strut = 0, strutPartial = 0, edid = 0;
    // The clients whose property changes are already selected, as of the last readStruts().
    std::set<xcb_window_t> watched;
    std::unique_ptr<QSocketNotifier> notifier;
    QTimer refreshSoon;

    std::vector<X11Monitor> monitors;
    std::vector<Strut> struts;
    std::optional<QRect> workAreaRect;

    // The notifier goes first, because xcb_disconnect() closes the descriptor it watches. This
    // also runs when open() gives up early.
    ~Private()
    {
        notifier.reset();
        if (connection)
            xcb_disconnect(connection);
    }

    // The 0 for only_if_exists makes the server create a missing atom, so a property that a window
    // manager first sets later still matches. Without a reply the result is 0.
    xcb_atom_t atom(const char* name) const
    {
        Reply<xcb_intern_atom_reply_t> r(
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr));
        return r ? r->atom : 0;
    }

    QString atomName(xcb_atom_t a) const
    {
        Reply<xcb_get_atom_name_reply_t> r(
            xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, a), nullptr));
        if (!r)
            return {};
        // The name in the reply is not null-terminated, so its length has to be passed.
        return QString::fromUtf8(xcb_get_atom_name_name(r.get()), xcb_get_atom_name_name_length(r.get()));
    }

    // Reads a property as 32-bit values. `max` counts such values, not bytes. A missing property,
    // another type or format, or a window that is already gone gives an empty list.
    std::vector<std::uint32_t> cardinals(
        xcb_window_t window, xcb_atom_t property, xcb_atom_t type, std::uint32_t max) const
    {
        Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, property, type, 0, max), nullptr));
        if (!r || r->format != 32 || r->type != type)
            return {};
        const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(r.get()));
        // The value length is in bytes: the 12 numbers of a partial strut arrive as 48, and 48 / 4
        // is 12 again.
        return {values, values + xcb_get_property_value_length(r.get()) / 4};
    }

    QString outputName(xcb_randr_output_t output) const
    {
        Reply<xcb_randr_get_output_info_reply_t> info(xcb_randr_get_output_info_reply(
            connection, xcb_randr_get_output_info(connection, output, XCB_CURRENT_TIME), nullptr));
        if (!info)
            return {};
        return QString::fromUtf8(reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info.get())),
            xcb_randr_get_output_info_name_length(info.get()));
    }

    // Empty when the output has no such property or its format is not 8 bits. The length asked for
    // counts 4-byte units, so 128 of them allow 512 bytes.
    QByteArray outputEdid(xcb_randr_output_t output) const
    {
        Reply<xcb_randr_get_output_property_reply_t> r(xcb_randr_get_output_property_reply(connection,
            xcb_randr_get_output_property(connection, output, edid, XCB_ATOM_ANY, 0, edidWords, 0, 0), nullptr));
        if (!r || r->format != 8)
            return {};
        return QByteArray(reinterpret_cast<const char*>(xcb_randr_get_output_property_data(r.get())),
            xcb_randr_get_output_property_data_length(r.get()));
    }

    X11Monitor fromOutput(xcb_randr_output_t output, const QString& monitorName, QRect geometry) const
    {
        X11Monitor m;
        m.name = monitorName;
        m.connector = outputName(output);
        if (m.connector.isEmpty())
            m.connector = monitorName;
        m.number = output;
        m.geometry = geometry;
        m.edid = outputEdid(output);
        return m;
    }

    // Asks for monitors where the server knows them and otherwise builds them from outputs and
    // CRTCs. A failed request yields an empty or shorter list, not an error.
    std::vector<X11Monitor> readMonitors() const
    {
        std::vector<X11Monitor> result;
        if (!randr || !randr->present)
            return result;
        if (monitorsRequest) {
            // The final 1 asks for active monitors only.
            Reply<xcb_randr_get_monitors_reply_t> r(
                xcb_randr_get_monitors_reply(connection, xcb_randr_get_monitors(connection, root, 1), nullptr));
            if (!r)
                return result;
            for (auto it = xcb_randr_get_monitors_monitors_iterator(r.get()); it.rem;
                 xcb_randr_monitor_info_next(&it)) {
                const xcb_randr_monitor_info_t* info = it.data;
                const QString name = atomName(info->name);
                const QRect geometry(info->x, info->y, info->width, info->height);
                const xcb_randr_output_t* outputs = xcb_randr_monitor_info_outputs(info);
                // A monitor may span several outputs; the first one stands for it and gives the
                // connector, number and EDID. A monitor without outputs is still listed, with its
                // name's atom as the number and no EDID.
                if (info->nOutput > 0) {
                    result.push_back(fromOutput(outputs[0], name, geometry));
                } else {
                    result.push_back(X11Monitor{name, name, info->name, geometry, {}});
                }
            }
            return result;
        }
        // RandR 1.2 to 1.4: every output that drives a CRTC is a monitor named after the output.
        Reply<xcb_randr_get_screen_resources_current_reply_t> res(xcb_randr_get_screen_resources_current_reply(
            connection, xcb_randr_get_screen_resources_current(connection, root), nullptr));
        if (!res)
            return result;
        const xcb_randr_output_t* outputs = xcb_randr_get_screen_resources_current_outputs(res.get());
        const int count = xcb_randr_get_screen_resources_current_outputs_length(res.get());
        for (int i = 0; i < count; ++i) {
            Reply<xcb_randr_get_output_info_reply_t> info(xcb_randr_get_output_info_reply(
                connection, xcb_randr_get_output_info(connection, outputs[i], res->config_timestamp), nullptr));
            // An output without a CRTC shows nothing. Two outputs that mirror each other share one
            // CRTC and give two monitors with the same geometry.
            if (!info || info->crtc == XCB_NONE)
                continue;
            Reply<xcb_randr_get_crtc_info_reply_t> crtc(xcb_randr_get_crtc_info_reply(
                connection, xcb_randr_get_crtc_info(connection, info->crtc, res->config_timestamp), nullptr));
            if (!crtc || crtc->width == 0)
                continue;
            const QString name = outputName(outputs[i]);
            result.push_back(fromOutput(outputs[i], name, QRect(crtc->x, crtc->y, crtc->width, crtc->height)));
        }
        return result;
    }

    // Reads every managed window's struts and makes sure we hear when they change.
    std::vector<Strut> readStruts()
    {
        std::vector<Strut> result;
        const std::vector<std::uint32_t> clients = cardinals(root, clientList, XCB_ATOM_WINDOW, 4096);
        // The set drops duplicates and sorts by window id, so a client list that merely changes
        // its order does not make the struts look changed in refresh().
        std::set<xcb_window_t> now(clients.begin(), clients.end());
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        // Events are selected before the struts are read, so a change that follows the read is
        // still reported. The request has no reply; if the window is gone, its error arrives in
        // the event queue.
        for (xcb_window_t w : now) {
            if (!watched.count(w))
                xcb_change_window_attributes(connection, w, XCB_CW_EVENT_MASK, &mask);
        }
        // Windows that left the list are forgotten here, so an id that appears again is selected
        // anew.
        watched = std::move(now);
        for (xcb_window_t w : watched) {
            // The twelve-value strut wins; the older four-value one counts only when the first
            // yields nothing, and needs the root size as well.
            if (auto s = Strut::fromPartial(cardinals(w, strutPartial, XCB_ATOM_CARDINAL, 12)))
                result.push_back(*s);
            else if (auto full = Strut::fromFull(cardinals(w, strut, XCB_ATOM_CARDINAL, 4), rootSize))
                result.push_back(*full);
        }
        return result;
    }

    // The property holds x, y, width and height for one desktop after another; at most 64 desktops
    // are read.
    std::optional<QRect> readWorkArea() const
    {
        const std::vector<std::uint32_t> areas = cardinals(root, workArea, XCB_ATOM_CARDINAL, 4 * 64);
        if (areas.size() < 4)
            return std::nullopt;
        const std::vector<std::uint32_t> current = cardinals(root, currentDesktop, XCB_ATOM_CARDINAL, 1);
        std::size_t desktop = current.empty() ? 0 : current.front();
        // Desktop 2 needs the values 8 to 11, so at least 12 of them. If the list is shorter, as
        // when one area is published for all desktops, the first area is used.
        if (4 * desktop + 3 >= areas.size())
            desktop = 0;
        const std::uint32_t* a = &areas[4 * desktop];
        return QRect(static_cast<int>(a[0]), static_cast<int>(a[1]), static_cast<int>(a[2]), static_cast<int>(a[3]));
    }
};

std::unique_ptr<X11Displays> X11Displays::open(QObject* parent)
{
    auto d = std::make_unique<Private>();
    int screenNumber = 0;
    d->connection = xcb_connect(nullptr, &screenNumber);
    // xcb_connect() returns a connection object even on failure, and that too must be
    // disconnected, which the Private destructor does.
    if (xcb_connection_has_error(d->connection)) {
        qCInfo(lcScreens) << "no X display; screens come from Qt alone";
        return nullptr;
    }
    auto roots = xcb_setup_roots_iterator(xcb_get_setup(d->connection));
    // The display string chooses the screen: ":0.1" gives number 1, so the iterator moves one step
    // from the first root.
    for (int i = 0; i < screenNumber && roots.rem; ++i)
        xcb_screen_next(&roots);
    if (!roots.rem)
        return nullptr;
    d->root = roots.data->root;
    d->rootSize = QSize(roots.data->width_in_pixels, roots.data->height_in_pixels);

    d->randr = xcb_get_extension_data(d->connection, &xcb_randr_id);
    if (d->randr && d->randr->present) {
        Reply<xcb_randr_query_version_reply_t> v(
            xcb_randr_query_version_reply(d->connection, xcb_randr_query_version(d->connection, 1, 5), nullptr));
        // The monitors request exists from 1.5 on: a server that answers 1.4 takes the route over
        // outputs and CRTCs.
        d->monitorsRequest = v && (v->major_version > 1 || v->minor_version >= 5);
        xcb_randr_select_input(d->connection, d->root,
            XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE
                | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE | XCB_RANDR_NOTIFY_MASK_OUTPUT_PROPERTY);
    }
    // Monitors set by clients announce themselves only by a ConfigureNotify on the root.
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // Selected before the constructor's first read, so a change during that read still arrives as
    // an event.
    xcb_change_window_attributes(d->connection, d->root, XCB_CW_EVENT_MASK, &mask);
    d->clientList = d->atom("_NET_CLIENT_LIST");
    d->workArea = d->atom("_NET_WORKAREA");
    d->currentDesktop = d->atom("_NET_CURRENT_DESKTOP");
    d->strut = d->atom("_NET_WM_STRUT");
    d->strutPartial = d->atom("_NET_WM_STRUT_PARTIAL");
    d->edid = d->atom("EDID");
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<X11Displays>(new X11Displays(std::move(d), parent));
}

X11Displays::X11Displays(std::unique_ptr<Private> p, QObject* parent) : QObject(parent), d(std::move(p))
{
    // Changes tend to come in bursts; one single-shot timer turns all events that arrive before it
    // fires into one refresh().
    d->refreshSoon.setSingleShot(true);
    d->refreshSoon.setInterval(0);
    connect(&d->refreshSoon, &QTimer::timeout, this, &X11Displays::refresh);
    d->notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(d->connection), QSocketNotifier::Read);
    connect(d->notifier.get(), &QSocketNotifier::activated, this, &X11Displays::readEvents);
    d->monitors = d->readMonitors();
    d->struts = d->readStruts();
    d->workAreaRect = d->readWorkArea();
    xcb_flush(d->connection);
    // The first reads may already have queued events inside xcb, and the socket would not signal
    // those again.
    QTimer::singleShot(0, this, &X11Displays::readEvents);
}

X11Displays::~X11Displays() = default;

// The reference stays valid as long as this object, but refresh() replaces the contents; copy what
// must outlast a return to the event loop.
const std::vector<X11Monitor>& X11Displays::monitors() const
{
    return d->monitors;
}

const std::vector<Strut>& X11Displays::struts() const
{
    return d->struts;
}

QSize X11Displays::rootSize() const
{
    return d->rootSize;
}

std::optional<QRect> X11Displays::workArea() const
{
    return d->workAreaRect;
}

void X11Displays::readEvents()
{
    // A broken socket stays readable, so the notifier would fire without end if it were left
    // enabled.
    if (xcb_connection_has_error(d->connection)) {
        qCWarning(lcScreens) << "the X connection broke; screens stay as they were";
        d->notifier->setEnabled(false);
        return;
    }
    bool relevant = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(d->connection)) {
        // The top bit marks events sent by another client. A ConfigureNotify is 22 and arrives as
        // 150 when sent that way; 150 & 0x7f is 22 again.
        const std::uint8_t type = event->response_type & 0x7f;
        if (type == XCB_PROPERTY_NOTIFY) {
            const auto* e = reinterpret_cast<xcb_property_notify_event_t*>(event);
            // Watched clients also report titles, icons and the like; only the properties that the
            // snapshot is built from count.
            relevant |= e->atom == d->clientList || e->atom == d->workArea || e->atom == d->currentDesktop
                || e->atom == d->strut || e->atom == d->strutPartial;
        } else if (type == XCB_CONFIGURE_NOTIFY) {
            const auto* e = reinterpret_cast<xcb_configure_notify_event_t*>(event);
            if (e->window == d->root) {
                // Stored before the refresh, since readStruts() needs the new size to place
                // four-value struts.
                d->rootSize = QSize(e->width, e->height);
                relevant = true;
            }
        } else if (d->randr && d->randr->present
            && (type == d->randr->first_event + XCB_RANDR_SCREEN_CHANGE_NOTIFY
                || type == d->randr->first_event + XCB_RANDR_NOTIFY)) {
            // The server assigns first_event at run time. The second code covers output, CRTC and
            // output property changes alike.
            relevant = true;
        }
        // Errors (type 0) come from clients that went away while we watched them: nothing to do.
        std::free(event);
    }
    if (relevant)
        d->refreshSoon.start();
}

void X11Displays::refresh()
{
    auto monitors = d->readMonitors();
    auto struts = d->readStruts();
    auto workArea = d->readWorkArea();
    xcb_flush(d->connection);
    // Replies read above may have pulled events into xcb's queue, where the notifier cannot see them.
    QTimer::singleShot(0, this, &X11Displays::readEvents);
    if (monitors == d->monitors && struts == d->struts && workArea == d->workAreaRect)
        return;
    // The new values are in place before the signal, so a receiver can call the getters at once.
    d->monitors = std::move(monitors);
    d->struts = std::move(struts);
    d->workAreaRect = workArea;
    emit changed();
}

} // namespace platform::screens
