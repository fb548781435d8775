/*
 * Reads back what the X server holds of a widget's window, and can stand in for a compositor's
 * client. Shape and pixels come over Qt's own connection, while properties, geometry and map state
 * come from the printed output of xprop and xwininfo, run as separate clients. A failed query
 * yields an empty or zero value instead of an error.
 */
#include "tests/support/XWindows.h"

#include "tests/support/TestServers.h"

#include <QGuiApplication>
#include <QRegularExpression>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace vesk::test {

QRegion boundingShape(const QWidget& window)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return {};
    xcb_connection_t* connection = x11->connection();
    xcb_shape_get_rectangles_reply_t* reply = xcb_shape_get_rectangles_reply(connection,
        xcb_shape_get_rectangles(connection, static_cast<xcb_window_t>(window.winId()), XCB_SHAPE_SK_BOUNDING),
        nullptr);
    QRegion shape;
    if (reply) {
        const xcb_rectangle_t* rects = xcb_shape_get_rectangles_rectangles(reply);
        for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply); ++i)
            shape += QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
    }
    std::free(reply);
    return shape;
}

QImage windowPixels(const QWidget& window, const QRect& area)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || area.isEmpty())
        return {};
    xcb_connection_t* c = x11->connection();
    xcb_get_image_reply_t* reply = xcb_get_image_reply(c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, static_cast<xcb_window_t>(window.winId()), std::int16_t(area.x()),
            std::int16_t(area.y()), std::uint16_t(area.width()), std::uint16_t(area.height()), ~0u),
        nullptr);
    QImage image;
    // The size test keeps QImage from reading past the reply: at 4 bytes a pixel, a 10 by 5 area
    // needs 200 bytes. The image only wraps the reply's buffer, so it must be copied before the
    // reply is freed.
    if (reply && reply->depth >= 24 && xcb_get_image_data_length(reply) >= area.width() * area.height() * 4)
        image = QImage(xcb_get_image_data(reply), area.width(), area.height(), area.width() * 4, QImage::Format_RGB32)
                    .copy();
    std::free(reply);
    return image;
}

int cutArea(const QRegion& shape, const QSize& size)
{
    // A region's rectangles never overlap, so their areas can be summed. A 100 by 40 window
    // missing 4 pixels at each corner keeps 3984 of 4000, giving 16; an empty region counts as
    // wholly cut.
    int kept = 0;
    for (const QRect& r : shape.intersected(QRect(QPoint(), size)))
        kept += r.width() * r.height();
    return size.width() * size.height() - kept;
}

QString xprop(const QWidget& window, const char* property)
{
    QString out;
    runXClient(QStringLiteral("xprop"),
        {QStringLiteral("-id"), QString::number(window.winId()), QString::fromLatin1(property)}, &out);
    return out;
}

WId activeWindow()
{
    QString out;
    runXClient(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")}, &out);
    static const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
    const auto match = hex.match(out);
    // Without a hex id in the output the result is 0, the same as for a printed 0x0.
    return match.hasMatch() ? match.captured().toULongLong(nullptr, 16) : 0;
}

QRect onScreen(const QWidget& window)
{
    QString out;
    runXClient(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window.winId())}, &out);
    const auto number = [&](const char* label) {
        // The sign matters for windows placed left of or above the screen's origin. A label that
        // is not found captures nothing and reads as 0.
        const QRegularExpression re(QString::fromLatin1(label) + QStringLiteral(":\\s+(-?\\d+)"));
        return re.match(out).captured(1).toInt();
    };
    return {number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"), number("Height")};
}

bool mapped(const QWidget& window)
{
    QString out;
    runXClient(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window.winId())}, &out);
    // The match is case-sensitive, so "IsUnviewable", a mapped window under an unmapped ancestor,
    // does not pass.
    return out.contains(QStringLiteral("IsViewable"));
}

CompositorStandIn::CompositorStandIn()
{
    m_connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(m_connection))
        return;
    const char name[] = "_NET_WM_CM_S0";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, sizeof name - 1, name), nullptr);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    const xcb_window_t owner = xcb_generate_id(m_connection);
    // Never mapped; it exists because a selection needs a window as its owner.
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, owner, screen->root, -1, -1, 1, 1, 0,
        XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    if (atom) {
        xcb_set_selection_owner(m_connection, owner, atom->atom, XCB_CURRENT_TIME);
        // Setting the owner returns no reply, so ownership is confirmed by asking the server
        // afterwards.
        xcb_get_selection_owner_reply_t* now =
            xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, atom->atom), nullptr);
        m_owns = now && now->owner == owner;
        std::free(now);
    }
    std::free(atom);
}

CompositorStandIn::~CompositorStandIn()
{
    // Needed even after a failed connect, as xcb still returns an object to release. The server
    // then destroys the owner window, which frees the selection.
    xcb_disconnect(m_connection);
}

} // namespace vesk::test
