/*
 * Takes key chords from the X server and turns the key events they cause back into `key` signals.
 * `take` grabs a chord and records its keycodes in `held`; the native event filter looks incoming
 * keycodes up there, and `give` releases them. When the keyboard mapping changes, the filter
 * rebuilds `held` from the chords already in it. Grabbing and ungrabbing both derive their
 * modifier masks from `numLock`, so that value may change only while no grabs are in place.
 */
#include "platform/keys/linux/X11KeyGrabs.h"

#include "platform/keys/KeysLog.h"

#include <QGuiApplication>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <map>
#include <vector>

namespace platform::keys {

namespace {

constexpr quint32 numLockKeysym = 0xff7f;
constexpr std::uint8_t badAccess = 10;

// The screen DISPLAY names (":0.1" is screen 1).
xcb_window_t rootOf(xcb_connection_t* connection)
{
    int screen = 0;
    char* host = nullptr;
    int display = 0;
    // A non-zero result means success, and only then is there a host string to free. On failure
    // `screen` stays 0, which selects the first screen.
    if (xcb_parse_display(nullptr, &host, &display, &screen) != 0)
        std::free(host);
    auto it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Stopping while one screen remains keeps the iterator on a real screen, so a number past the
    // end gives the last one.
    for (int i = 0; i < screen && it.rem > 1; ++i)
        xcb_screen_next(&it);
    return it.rem ? it.data->root : XCB_NONE;
}

} // namespace

// Holds the X state behind the grabs. The connection belongs to Qt, so the destructor frees the
// symbol table alone.
struct X11KeyGrabs::Private {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_NONE;
    xcb_key_symbols_t* symbols = nullptr;
    std::uint16_t numLock = 0;
    // The keycodes each held chord is grabbed on.
    std::map<Chord, std::vector<xcb_keycode_t>> held;

    ~Private()
    {
        if (symbols)
            xcb_key_symbols_free(symbols);
    }

    std::vector<xcb_keycode_t> keycodes(quint32 keysym) const
    {
        std::vector<xcb_keycode_t> out;
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym);
        // The library returns an allocated array ended by XCB_NO_SYMBOL, or null when no key has
        // the keysym; null gives an empty list.
        for (xcb_keycode_t* c = codes; c && *c != XCB_NO_SYMBOL; ++c)
            out.push_back(*c);
        std::free(codes);
        return out;
    }

    // The modifier bit NumLock sets, found in the modifier mapping.
    void readNumLock()
    {
        // Cleared first, so without a reply or a mapped NumLock key `variants` leaves out the
        // NumLock masks.
        numLock = 0;
        const auto codes = keycodes(numLockKeysym);
        auto* reply = xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr);
        if (!reply)
            return;
        const xcb_keycode_t* map = xcb_get_modifier_mapping_keycodes(reply);
        const int per = reply->keycodes_per_modifier;
        // The reply is a flat table of eight modifiers with `per` keycodes each, where 0 marks an
        // unused slot. NumLock found in row 4, for instance, gives 1 << 4, the Mod2 bit.
        for (int mod = 0; mod < 8; ++mod)
            for (int i = 0; i < per; ++i)
                for (auto code : codes)
                    if (map[mod * per + i] == code && code != 0)
                        numLock = std::uint16_t(1u << mod);
        std::free(reply);
    }

    std::uint16_t xMask(Modifiers modifiers) const
    {
        std::uint16_t mask = 0;
        if (modifiers & shift)
            mask |= XCB_MOD_MASK_SHIFT;
        if (modifiers & control)
            mask |= XCB_MOD_MASK_CONTROL;
        if (modifiers & alt)
            mask |= XCB_MOD_MASK_1;
        if (modifiers & super)
            mask |= XCB_MOD_MASK_4;
        return mask;
    }

    // The reverse of `xMask`. Lock and NumLock bits are dropped, so listeners see the same
    // modifiers whatever the lock keys' state.
    static Modifiers fromMask(std::uint16_t state)
    {
        Modifiers out = 0;
        if (state & XCB_MOD_MASK_SHIFT)
            out |= shift;
        if (state & XCB_MOD_MASK_CONTROL)
            out |= control;
        if (state & XCB_MOD_MASK_1)
            out |= alt;
        if (state & XCB_MOD_MASK_4)
            out |= super;
        return out;
    }

    std::vector<std::uint16_t> variants(Modifiers modifiers) const
    {
        // The server matches a grab's modifiers exactly, so each lock state needs its own mask.
        // Control (0x04) with NumLock on 0x10 gives 0x04, 0x06, 0x14 and 0x16.
        const std::uint16_t base = xMask(modifiers);
        std::vector<std::uint16_t> out{base, std::uint16_t(base | XCB_MOD_MASK_LOCK)};
        if (numLock)
            out.insert(out.end(), {std::uint16_t(base | numLock), std::uint16_t(base | numLock | XCB_MOD_MASK_LOCK)});
        return out;
    }

    // Grabs every variant on every keycode; on any refusal gives back what it took.
    Grab grab(const Chord& chord, std::vector<xcb_keycode_t>& codes)
    {
        codes = keycodes(chord.keysym);
        // A key this keyboard lacks is nobody's; a mapping change that adds it grabs it then.
        if (codes.empty())
            return Grab::held;
        // The requests all go out before the first answer is awaited, which avoids a round trip
        // for each. Two keycodes with four variants make eight requests.
        std::vector<xcb_void_cookie_t> cookies;
        // Not reported to our own windows even when one has the focus: always to the root.
        for (auto code : codes)
            for (auto mask : variants(chord.modifiers))
                cookies.push_back(
                    xcb_grab_key_checked(connection, 0, root, mask, code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        bool refused = false;
        // The loop goes on after a refusal so that every cookie is checked and its error freed.
        for (auto cookie : cookies) {
            if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
                // This error means another client already holds the combination, an ordinary
                // outcome that needs no warning.
                if (error->error_code != badAccess)
                    qCWarning(lcKeys) << "the X server refused a key grab with error" << error->error_code;
                refused = true;
                std::free(error);
            }
        }
        if (refused) {
            // This also names the combinations that were refused; ungrabbing one this client does
            // not hold has no effect.
            ungrab(chord.modifiers, codes);
            return Grab::refused;
        }
        return Grab::held;
    }

    // The masks are computed afresh, so `numLock` must still have the value it had when the grab
    // was made.
    void ungrab(Modifiers modifiers, const std::vector<xcb_keycode_t>& codes)
    {
        for (auto code : codes)
            for (auto mask : variants(modifiers))
                xcb_ungrab_key(connection, code, root, mask);
        // Nothing here waits for a reply, so without the flush the requests could sit in the
        // output buffer.
        xcb_flush(connection);
    }
};

X11KeyGrabs::X11KeyGrabs(QObject* parent) : KeyGrabs(parent), d(std::make_unique<Private>())
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // Without an X connection, as on Wayland, the members stay null and `available` reports false.
    if (!x11 || !x11->connection()) {
        qCInfo(lcKeys) << "no X display; keys stay with the desktop";
        return;
    }
    d->connection = x11->connection();
    d->root = rootOf(d->connection);
    d->symbols = xcb_key_symbols_alloc(d->connection);
    // Must come before the first grab, which needs the NumLock bit, and after the symbol table it
    // searches.
    d->readNumLock();
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11KeyGrabs::~X11KeyGrabs()
{
    if (!available())
        return;
    if (auto* app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
    for (const auto& [chord, codes] : d->held)
        d->ungrab(chord.modifiers, codes);
}

bool X11KeyGrabs::available() const
{
    return d->connection && d->root != XCB_NONE && d->symbols;
}

KeyGrabs::Grab X11KeyGrabs::take(const Chord& chord)
{
    if (!available())
        return Grab::unavailable;
    std::vector<xcb_keycode_t> codes;
    const Grab result = d->grab(chord, codes);
    // A chord without keycodes is stored too, with an empty list, so that the next mapping change
    // tries it again.
    if (result == Grab::held)
        d->held[chord] = std::move(codes);
    return result;
}

void X11KeyGrabs::give(const Chord& chord)
{
    const auto it = d->held.find(chord);
    if (it == d->held.end())
        return;
    d->ungrab(chord.modifiers, it->second);
    d->held.erase(it);
}

bool X11KeyGrabs::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit only marks events sent by another client, so it is masked off before comparing
    // types.
    const std::uint8_t type = event->response_type & 0x7f;
    if (type == XCB_MAPPING_NOTIFY) {
        auto* mapping = reinterpret_cast<xcb_mapping_notify_event_t*>(const_cast<xcb_generic_event_t*>(event));
        // Mouse button changes move no keys, so the grabs can stay.
        if (mapping->request == XCB_MAPPING_POINTER)
            return false;
        // The keys moved to other keycodes, or NumLock to another bit: grab them again there.
        auto previous = std::move(d->held);
        d->held.clear();
        // The old grabs go first, while `numLock` and the stored keycodes still describe them.
        // After the refresh below, the masks could differ and leave old grabs behind.
        for (const auto& [chord, codes] : previous)
            d->ungrab(chord.modifiers, codes);
        xcb_refresh_keyboard_mapping(d->symbols, mapping);
        d->readNumLock();
        for (const auto& [chord, codes] : previous) {
            std::vector<xcb_keycode_t> fresh;
            if (d->grab(chord, fresh) == Grab::held)
                d->held[chord] = std::move(fresh);
            else
                qCWarning(lcKeys) << "a key could not be taken again after the keyboard changed";
        }
        // Qt follows the keyboard mapping too.
        return false;
    }
    if ((type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) || d->held.empty())
        return false;
    const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
    // Grabs are made on the root window, so their events name it; keys typed into the program's
    // own windows name those windows and go on to Qt.
    if (key->event != d->root)
        return false;
    // Keycodes alone are compared, because the modifiers may have changed by the time of the
    // release. If Control is let go before the key, the release is still reported, with the
    // modifiers that remain.
    for (const auto& [chord, codes] : d->held) {
        for (auto code : codes) {
            if (code != key->detail)
                continue;
            emit this->key(KeyEvent{chord.keysym, Private::fromMask(key->state), type == XCB_KEY_PRESS});
            // Tells Qt that the event is handled, so it goes no further.
            return true;
        }
    }
    return false;
}

} // namespace platform::keys
