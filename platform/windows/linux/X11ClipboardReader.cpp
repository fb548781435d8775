/*
 * Reads the X11 clipboard without blocking on its owner, over a connection of its own that the Qt
 * event loop watches. read() first asks the owner for its list of targets; then advance() lets the
 * caller's Next function choose one format after another until it declines. Each conversion runs
 * from ask() through pump(), fetch() and fetched() to took(), which stores the result and moves
 * on. Only one conversion runs at a time, and an empty m_reading marks the one for the target
 * list. A timer restarted at each step ends the wait for a silent owner.
 */
#include "platform/windows/linux/X11ClipboardReader.h"
#include "platform/windows/linux/XAtoms.h"

#include <QGuiApplication>
#include <QSocketNotifier>

#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <utility>

#include <xcb/xcbext.h>

namespace platform::windows {

namespace {

// Conversions that are not a kind of content.
const QStringList notContent{QStringLiteral("TARGETS"), QStringLiteral("MULTIPLE"), QStringLiteral("TIMESTAMP"),
    QStringLiteral("SAVE_TARGETS"), QStringLiteral("DELETE"), QStringLiteral("INSERT_SELECTION"),
    QStringLiteral("INSERT_PROPERTY")};
// The names X programs give text, best first; all of them are offered as "text/plain".
const QStringList textTargets{QStringLiteral("UTF8_STRING"), QStringLiteral("text/plain;charset=utf-8"),
    QStringLiteral("text/plain"), QStringLiteral("STRING"), QStringLiteral("TEXT")};
const QString plainText = QStringLiteral("text/plain");

} // namespace

// The fixed atoms and the name tables of one connection. Owners write converted data into
// "property" on our own window; "incr" is the type that announces delivery in pieces.
struct X11ClipboardReader::Atoms {
    xcb_atom_t clipboard = XCB_NONE;
    xcb_atom_t targets = XCB_NONE;
    xcb_atom_t incr = XCB_NONE;
    xcb_atom_t property = XCB_NONE;
    std::unordered_map<xcb_atom_t, QString> names; // every name looked up so far
    std::map<QString, xcb_atom_t> offered;         // the current owner's targets by name
};

// Null when Qt runs on another platform plugin than xcb, so callers must be ready for no reader.
std::unique_ptr<ClipboardReader> ClipboardReader::forDesktop()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    return X11ClipboardReader::open();
}

std::unique_ptr<X11ClipboardReader> X11ClipboardReader::open(const char* display)
{
    xcb_connection_t* connection = xcb_connect(display, nullptr);
    // xcb_connect() returns an object even when it fails, so the error has to be asked for, and
    // the failed connection still has to be released.
    if (!connection || xcb_connection_has_error(connection)) {
        if (connection)
            xcb_disconnect(connection);
        return nullptr;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen) {
        xcb_disconnect(connection);
        return nullptr;
    }
    // An unmapped window of our own receives the conversions; property changes tell of the pieces
    // of an incremental one.
    const xcb_window_t window = xcb_generate_id(connection);
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
        XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, XCB_CW_EVENT_MASK, &events);
    auto atoms = std::make_unique<Atoms>();
    atoms->clipboard = intern(connection, "CLIPBOARD");
    atoms->targets = intern(connection, "TARGETS");
    atoms->incr = intern(connection, "INCR");
    atoms->property = intern(connection, "TALLOWMERE_CLIPBOARD");
    // Disconnecting also destroys the window, so it needs no cleanup of its own.
    if (!atoms->clipboard || !atoms->targets || !atoms->incr || !atoms->property) {
        xcb_disconnect(connection);
        return nullptr;
    }
    // The new object takes over the connection and closes it in its destructor.
    return std::unique_ptr<X11ClipboardReader>(new X11ClipboardReader(connection, window, std::move(atoms)));
}

X11ClipboardReader::X11ClipboardReader(xcb_connection_t* connection, xcb_window_t window, std::unique_ptr<Atoms> atoms)
    : m_connection(connection), m_window(window), m_atoms(std::move(atoms))
{
    // Data on the socket wakes pump(), so neither events nor property replies are waited for in a
    // blocking call.
    m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &X11ClipboardReader::pump);
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(stepTimeoutMs);
    connect(&m_timeout, &QTimer::timeout, this, [this] {
        // An owner that never answers: the targets read as none, a type as empty.
        m_converting = false;
        // Tells xcb to drop the answer if it still comes; otherwise it would stay queued with
        // nobody to collect it.
        if (m_reply)
            xcb_discard_reply(m_connection, *std::exchange(m_reply, std::nullopt));
        // While the targets are being read there is no format to record, so Next is told once of
        // an empty offer and its answer is ignored.
        if (m_reading.isEmpty()) {
            m_offer = {};
            if (m_next)
                m_next(m_offer);
            finish();
        } else {
            took({});
        }
    });
    xcb_flush(connection);
}

X11ClipboardReader::~X11ClipboardReader()
{
    // The notifier watches the connection's descriptor, so it goes before the disconnect closes
    // that descriptor.
    m_notifier.reset();
    xcb_disconnect(m_connection);
}

// Starting a read drops one still running, whose Next is not called again.
void X11ClipboardReader::read(Next next)
{
    finish();
    m_next = std::move(next);
    m_offer = {};
    m_atoms->offered.clear();
    m_reading.clear();
    ask(m_atoms->targets);
}

// Starts one conversion and clears what the last one left. The target is remembered so that
// selectionNotified() can tell its answer from a late one.
void X11ClipboardReader::ask(xcb_atom_t target)
{
    m_target = target;
    m_converting = true;
    m_incremental = false;
    m_pieceWaiting = false;
    m_bytes.clear();
    xcb_convert_selection(m_connection, m_window, m_atoms->clipboard, target, m_atoms->property, XCB_CURRENT_TIME);
    xcb_flush(m_connection);
    m_timeout.start();
}

// Ends the read and forgets Next, after which advance() does nothing. Safe to call when no read is
// running, as read() does.
void X11ClipboardReader::finish()
{
    m_timeout.stop();
    m_next = nullptr;
    m_converting = false;
    m_incremental = false;
    if (m_reply)
        xcb_discard_reply(m_connection, *std::exchange(m_reply, std::nullopt));
    m_bytes.clear();
}

void X11ClipboardReader::advance()
{
    if (!m_next)
        return;
    const std::optional<QString> wanted = m_next(m_offer);
    // A type asked again would never end.
    if (!wanted || m_offer.data.count(*wanted) || !m_offer.formats.contains(*wanted)) {
        finish();
        return;
    }
    m_reading = *wanted;
    xcb_atom_t target = XCB_NONE;
    // Plain text stands for several targets, tried best first: an owner with both STRING and
    // UTF8_STRING is asked for UTF8_STRING.
    if (*wanted == plainText) {
        for (const QString& name : textTargets) {
            if (const auto found = m_atoms->offered.find(name); found != m_atoms->offered.end()) {
                target = found->second;
                break;
            }
        }
    } else if (const auto found = m_atoms->offered.find(*wanted); found != m_atoms->offered.end()) {
        target = found->second;
    }
    if (target == XCB_NONE) {
        took({});
        return;
    }
    ask(target);
}

void X11ClipboardReader::pump()
{
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        // The top bit marks events sent by another client, as the owner's selection answer is;
        // masking it off lets both kinds match.
        switch (event->response_type & 0x7f) {
        case XCB_SELECTION_NOTIFY:
            selectionNotified(*reinterpret_cast<xcb_selection_notify_event_t*>(event));
            break;
        case XCB_PROPERTY_NOTIFY:
            propertyChanged(*reinterpret_cast<xcb_property_notify_event_t*>(event));
            break;
        default:
            break;
        }
        std::free(event);
    }
    // Checked after the events, since handling them may have started a fetch whose reply is
    // already here.
    if (m_reply) {
        xcb_get_property_reply_t* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        if (xcb_poll_for_reply(m_connection, *m_reply, reinterpret_cast<void**>(&reply), &error)) {
            // Cleared before fetched() runs, because that may start the next fetch and set it
            // again. On an error the reply stays null, which fetched() takes as an empty result.
            m_reply.reset();
            std::free(error);
            fetched(reply);
            std::free(reply);
        }
    }
}

void X11ClipboardReader::selectionNotified(const xcb_selection_notify_event_t& event)
{
    // Drops answers that come after a timeout or belong to a target no longer asked for.
    if (!m_converting || event.requestor != m_window || event.selection != m_atoms->clipboard
        || event.target != m_target)
        return;
    m_converting = false;
    if (event.property == XCB_NONE) {
        // Refused: no such type after all.
        took({});
        return;
    }
    fetch();
}

void X11ClipboardReader::propertyChanged(const xcb_property_notify_event_t& event)
{
    // Our own fetches delete the property and so cause notices too; only new values matter here.
    if (event.window != m_window || event.atom != m_atoms->property || event.state != XCB_PROPERTY_NEW_VALUE)
        return;
    // A piece written while an answer is on its way (the first may still tell that pieces come) is
    // fetched after it.
    if (m_reply)
        m_pieceWaiting = true;
    else if (m_incremental)
        fetch();
}

void X11ClipboardReader::fetch()
{
    // Deleting it tells an incremental owner to send the next piece.
    m_pieceWaiting = false;
    // The length counts 4-byte units, and the extra one keeps the rounding from cutting data
    // within the limit: a limit of 102 bytes would ask for 26 units, 104 bytes. The 1 asks the
    // server to delete the property once it is read to its end.
    const xcb_get_property_cookie_t cookie = xcb_get_property(
        m_connection, 1, m_window, m_atoms->property, XCB_GET_PROPERTY_TYPE_ANY, 0, std::uint32_t(largest / 4 + 1));
    // The sequence number lets pump() poll for the reply instead of waiting for it.
    m_reply = cookie.sequence;
    xcb_flush(m_connection);
    m_timeout.start();
}

void X11ClipboardReader::fetched(xcb_get_property_reply_t* reply)
{
    if (!reply) {
        took({});
        return;
    }
    const int length = xcb_get_property_value_length(reply);
    const auto* value = static_cast<const char*>(xcb_get_property_value(reply));
    // This reply holds no content. Fetching it also deleted it, which tells the owner to write the
    // first piece.
    if (!m_incremental && reply->type == m_atoms->incr) {
        m_incremental = true;
        m_bytes.clear();
        m_timeout.start();
        if (m_pieceWaiting)
            fetch();
        return;
    }
    if (m_incremental) {
        // No piece there yet: its notice comes.
        if (reply->type == XCB_NONE) {
            if (m_pieceWaiting)
                fetch();
            return;
        }
        // An empty piece ends the transfer. Content over the limit is then given as empty, not cut
        // short.
        if (length == 0) {
            m_incremental = false;
            took(m_bytes.size() > largest ? QByteArray() : m_bytes);
            return;
        }
        // Pieces past the limit are taken and dropped, so that the owner finishes.
        if (m_bytes.size() <= largest)
            m_bytes.append(value, length);
        m_timeout.start();
        if (m_pieceWaiting)
            fetch();
        return;
    }
    // Bytes left on the server mean the content is larger than was asked for, so it too reads as
    // empty.
    took(reply->bytes_after > 0 ? QByteArray() : QByteArray(value, length));
}

// Takes the result of one conversion, either a format's content or the target list, and goes on to
// the next step. Empty bytes stand for a refusal, a timeout or too much data.
void X11ClipboardReader::took(QByteArray bytes)
{
    m_timeout.stop();
    if (!m_reading.isEmpty()) {
        const auto latin = m_atoms->offered.find(QStringLiteral("STRING"));
        // STRING is Latin-1 by convention, so it is converted to give callers UTF-8: the single
        // byte E9 becomes C3 A9.
        if (m_reading == plainText && latin != m_atoms->offered.end() && m_target == latin->second)
            bytes = QString::fromLatin1(bytes).toUtf8();
        // Stored even when empty, because advance() uses the entry to see that this format has
        // been asked for.
        m_offer.data[m_reading] = std::move(bytes);
        advance();
        return;
    }
    // The targets: atoms, named once per server.
    const auto* atoms = reinterpret_cast<const xcb_atom_t*>(bytes.constData());
    const std::size_t count = std::size_t(bytes.size()) / sizeof(xcb_atom_t);
    std::vector<std::pair<xcb_atom_t, xcb_get_atom_name_cookie_t>> asked;
    // Names are requested only for atoms not met before, and all requests go out before the first
    // reply is awaited.
    for (std::size_t i = 0; i < count; ++i) {
        if (!m_atoms->names.count(atoms[i]))
            asked.emplace_back(atoms[i], xcb_get_atom_name(m_connection, atoms[i]));
    }
    for (const auto& [atom, cookie] : asked) {
        xcb_get_atom_name_reply_t* name = xcb_get_atom_name_reply(m_connection, cookie, nullptr);
        // A failed lookup is kept as an empty name, so the atom is skipped below and not asked
        // about again.
        m_atoms->names[atom] =
            name ? QString::fromLatin1(xcb_get_atom_name_name(name), xcb_get_atom_name_name_length(name)) : QString();
        std::free(name);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const QString& name = m_atoms->names[atoms[i]];
        if (name.isEmpty() || notContent.contains(name))
            continue;
        m_atoms->offered.emplace(name, atoms[i]);
        // All text names become one format: UTF8_STRING, STRING and TEXT add a single
        // "text/plain", while the offered table keeps each of them for advance() to choose from.
        const QString format = textTargets.contains(name) ? plainText : name;
        if (name != QLatin1String("COMPOUND_TEXT") && !m_offer.formats.contains(format))
            m_offer.formats << format;
    }
    m_reading = QString();
    // With nothing to choose from, Next still hears of the empty offer once, so the caller learns
    // that the read is over.
    if (m_offer.formats.isEmpty()) {
        if (m_next)
            m_next(m_offer);
        finish();
        return;
    }
    advance();
}

} // namespace platform::windows
