/*
 * Runs one colour pick at a time, first through the desktop portal and, when the session bus is
 * not connected or the call fails, through a pointer grab on X11. The stored callback marks a pick
 * as running, and finish() ends both routes by dropping the grab and then calling it. The portal
 * answers in two steps: the method reply names the request, and a later Response signal brings the
 * colour. Everything is driven by the event loop, so pick() usually returns before the answer.
 */
#include "platform/screens/linux/DesktopColorSampler.h"

#include "platform/screens/SimulatedColorSampler.h"
#include "platform/services/Services.h"

#include <QAbstractNativeEventFilter>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPointer>

#include <cstdlib>

#include <xcb/xcb.h>

namespace platform::screens {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");

// Null without a GUI application or when Qt does not run on X11; pickOnX11() then ends the pick
// with no colour.
xcb_connection_t* display()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The colour of one pixel in the root visual's layout.
std::optional<SampledColor> rootPixel(xcb_connection_t* connection, const xcb_screen_t* screen, int x, int y)
{
    // The screen gives only the id of the root's visual. The colour masks are in the visual
    // itself, so the visuals of each depth are searched for that id.
    const xcb_visualtype_t* visual = nullptr;
    for (auto depth = xcb_screen_allowed_depths_iterator(screen); depth.rem && !visual; xcb_depth_next(&depth)) {
        for (auto v = xcb_depth_visuals_iterator(depth.data); v.rem; xcb_visualtype_next(&v)) {
            if (v.data->visual_id == screen->root_visual) {
                visual = v.data;
                break;
            }
        }
    }
    // Only in this class do the masks alone give the colour; pixels of the others go through a
    // colormap.
    if (!visual || visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR)
        return std::nullopt;
    // Waits for the server's reply, a single pixel with all its planes. The reply is allocated by
    // xcb and has to be freed here.
    xcb_get_image_reply_t* image = xcb_get_image_reply(connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, std::int16_t(x), std::int16_t(y), 1, 1, ~0u),
        nullptr);
    if (!image)
        return std::nullopt;
    std::uint32_t pixel = 0;
    const int length = xcb_get_image_data_length(image);
    const std::uint8_t* data = xcb_get_image_data(image);
    for (int i = 0; i < length && i < 4; ++i)
        pixel |= std::uint32_t(data[i]) << (8 * i); // the server's image order is least significant first here
    std::free(image);
    // Scales a channel of any width to the range 0 to 1. The bytes 33 66 FF 00 make the pixel
    // 0x00FF6633; with a green mask of 0x0000FF00 the shift is 8 and the result 0x66 / 0xFF = 0.4.
    // The zero mask is handled first because the loop below needs a set bit to stop.
    const auto component = [pixel](std::uint32_t mask) {
        if (mask == 0)
            return 0.0;
        int shift = 0;
        while (!((mask >> shift) & 1))
            ++shift;
        const std::uint32_t max = mask >> shift;
        return double((pixel & mask) >> shift) / double(max);
    };
    return SampledColor{component(visual->red_mask), component(visual->green_mask), component(visual->blue_mask)};
}

} // namespace

// Holds the pointer and keyboard on an input-only window over the whole screen until a click or
// Escape; it draws nothing, so the pixel under the pointer is what the screen shows.
class DesktopColorSampler::X11Pick final : public QAbstractNativeEventFilter {
public:
    // The order matters: the window is mapped before the grabs, since the server refuses a grab on
    // a window that is not viewable, and the event filter is in place before the pointer is held.
    // Whether the grab worked has to be asked through grabbed() afterwards.
    X11Pick(xcb_connection_t* connection, std::function<void(std::optional<SampledColor>)> done)
        : m_connection(connection), m_done(std::move(done))
    {
        m_screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        m_window = xcb_generate_id(connection);
        // The values follow the order of the mask bits: first override-redirect, which keeps the
        // window manager from handling the window, then the events wanted.
        const std::uint32_t values[] = {1, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_KEY_PRESS};
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, m_window, m_screen->root, 0, 0, m_screen->width_in_pixels,
            m_screen->height_in_pixels, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
            XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
        // The cursor font's crosshair.
        const xcb_font_t font = xcb_generate_id(connection);
        xcb_open_font(connection, font, 6, "cursor");
        m_cursor = xcb_generate_id(connection);
        // In the cursor font a shape is followed by its mask, hence the pair 34 and 35; black on a
        // white outline.
        xcb_create_glyph_cursor(connection, m_cursor, font, font, 34, 35, 0, 0, 0, 0xffff, 0xffff, 0xffff);
        xcb_close_font(connection, font);
        xcb_map_window(connection, m_window);
        qGuiApp->installNativeEventFilter(this);
        // With owner events off (the 0), grabbed clicks are reported against m_window, which is
        // what nativeEventFilter() checks for.
        auto* pointer = xcb_grab_pointer_reply(connection,
            xcb_grab_pointer(connection, 0, m_window, XCB_EVENT_MASK_BUTTON_PRESS, XCB_GRAB_MODE_ASYNC,
                XCB_GRAB_MODE_ASYNC, XCB_NONE, m_cursor, XCB_CURRENT_TIME),
            nullptr);
        auto* keyboard = xcb_grab_keyboard_reply(connection,
            xcb_grab_keyboard(connection, 0, m_window, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
            nullptr);
        // Only the pointer decides. Without the keyboard a click still ends the pick.
        m_grabbed = pointer && pointer->status == XCB_GRAB_STATUS_SUCCESS;
        std::free(pointer);
        std::free(keyboard);
        xcb_flush(connection);
    }

    // Gives back all the constructor took. The flush sends the releases at once; otherwise they
    // could wait in the connection's buffer with the pointer still held.
    ~X11Pick() override
    {
        qGuiApp->removeNativeEventFilter(this);
        xcb_ungrab_pointer(m_connection, XCB_CURRENT_TIME);
        xcb_ungrab_keyboard(m_connection, XCB_CURRENT_TIME);
        xcb_destroy_window(m_connection, m_window);
        xcb_free_cursor(m_connection, m_cursor);
        xcb_flush(m_connection);
    }

    bool grabbed() const { return m_grabbed; }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit only marks events sent by another client, so it is cleared before comparing.
        const int kind = event->response_type & ~0x80;
        if (kind == XCB_BUTTON_PRESS) {
            const auto* press = reinterpret_cast<const xcb_button_press_event_t*>(event);
            if (press->event != m_window)
                return false;
            // Button 1 reads the pixel; any other button cancels. The root coordinates are used
            // because the image is taken from the root window.
            const auto color =
                press->detail == 1 ? rootPixel(m_connection, m_screen, press->root_x, press->root_y) : std::nullopt;
            finishLater(color);
            return true;
        }
        if (kind == XCB_KEY_PRESS) {
            const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
            if (key->event != m_window)
                return false;
            // Escape is keycode 9 on the keymaps X servers use; any key ends the pick without a colour.
            finishLater(std::nullopt);
            return true;
        }
        return false;
    }

private:
    // The owner deletes this object in the answer, so the answer runs after the event is handled.
    void finishLater(std::optional<SampledColor> color)
    {
        // The callback is moved out by the first event, so a second click before the queued answer
        // runs is dropped.
        if (!m_done)
            return;
        QMetaObject::invokeMethod(
            qGuiApp, [done = std::exchange(m_done, nullptr), color] { done(color); }, Qt::QueuedConnection);
    }

    xcb_connection_t* m_connection;
    std::function<void(std::optional<SampledColor>)> m_done;
    const xcb_screen_t* m_screen = nullptr;
    xcb_window_t m_window = 0;
    xcb_cursor_t m_cursor = 0;
    bool m_grabbed = false;
};

DesktopColorSampler::DesktopColorSampler(QDBusConnection session, QObject* parent)
    : QObject(parent), m_session(std::move(session))
{
    // Requests answer on object paths of their own; the one awaited is picked out by path.
    m_session.connect(portalService, QString(), QStringLiteral("org.freedesktop.portal.Request"),
        QStringLiteral("Response"), this, SLOT(onResponse(QDBusMessage)));
}

DesktopColorSampler::~DesktopColorSampler() = default;

void DesktopColorSampler::pick(Done done)
{
    // A running pick is left alone; the newcomer gets its answer at once.
    if (m_done) {
        done(std::nullopt);
        return;
    }
    m_done = std::move(done);
    if (!m_session.isConnected()) {
        pickOnX11();
        return;
    }
    // A new token for each pick keeps the request paths apart. For a bus name of ":1.42" and the
    // first token, the path ends in "/request/1_42/tallowmere1".
    const QString token = QStringLiteral("tallowmere%1").arg(++m_token);
    // The standard's request path, known before the call so that no early answer is missed.
    m_request = portalPath + QStringLiteral("/request/")
        + m_session.baseService().mid(1).replace(QLatin1Char('.'), QLatin1Char('_')) + QLatin1Char('/') + token;
    QDBusMessage call = QDBusMessage::createMethodCall(
        portalService, portalPath, QStringLiteral("org.freedesktop.portal.Screenshot"), QStringLiteral("PickColor"));
    call.setArguments({QString(), QVariantMap{{QStringLiteral("handle_token"), token}}});
    // The five seconds limit only the method reply. The user may take longer to choose, as the
    // colour comes with the later signal.
    auto* watcher = new QDBusPendingCallWatcher(m_session.asyncCall(call, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* answered) {
        answered->deleteLater();
        const QDBusReply<QDBusObjectPath> reply = *answered;
        // The Response signal may have ended the pick before this reply was handled.
        if (!m_done)
            return;
        // The path is cleared so that onResponse() ignores the portal while the X11 pick runs.
        if (!reply.isValid()) {
            m_request.clear();
            pickOnX11();
            return;
        }
        // The path the portal returns takes precedence over the predicted one.
        m_request = reply.value().path();
    });
}

void DesktopColorSampler::onResponse(const QDBusMessage& message)
{
    // The signal is subscribed to for every request path, so answers to other requests arrive here
    // too and are dropped.
    if (!m_done || m_request.isEmpty() || message.path() != m_request || message.arguments().size() != 2)
        return;
    std::optional<SampledColor> color;
    const QVariantMap results = qdbus_cast<QVariantMap>(message.arguments().at(1));
    // Code 0 is success; with any other code, or no colour in the results, the pick ends empty.
    if (message.arguments().at(0).toUInt() == 0 && results.contains(QStringLiteral("color"))) {
        // The colour is a structure of three doubles, which has to be unpacked by hand in this
        // order.
        const QDBusArgument rgb = results.value(QStringLiteral("color")).value<QDBusArgument>();
        double red = 0, green = 0, blue = 0;
        rgb.beginStructure();
        rgb >> red >> green >> blue;
        rgb.endStructure();
        color = SampledColor{red, green, blue};
    }
    // Cleared before finish(), because the callback may start a new pick that sets its own path.
    m_request.clear();
    finish(color);
}

void DesktopColorSampler::pickOnX11()
{
    xcb_connection_t* connection = display();
    if (!connection) {
        finish(std::nullopt);
        return;
    }
    // The answer is queued on the application, not on this object, so it can outlive the sampler;
    // the guarded pointer turns it into nothing then.
    m_x11 = std::make_unique<X11Pick>(connection, [self = QPointer(this)](std::optional<SampledColor> color) {
        if (self)
            self->finish(color);
    });
    // A refused grab would never deliver a click, so the pick ends now.
    if (!m_x11->grabbed())
        finish(std::nullopt);
}

// Releases the grab first, so the pointer and keyboard are free when the callback runs. The
// callback is taken out before the call and may therefore start the next pick.
void DesktopColorSampler::finish(std::optional<SampledColor> color)
{
    m_x11.reset();
    if (auto done = std::exchange(m_done, nullptr))
        done(color);
}

std::unique_ptr<ColorSampler> makeColorSampler(const Services& services)
{
    if (services.simulates(platform::Area::screens))
        return std::make_unique<SimulatedColorSampler>();
    return std::make_unique<DesktopColorSampler>();
}

} // namespace platform::screens
