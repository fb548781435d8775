/*
 * Moves a visible widget's X window over Qt's own connection, after converting the position from
 * Qt's scaled coordinates to X pixels.
 */
#include "platform/windows/linux/X11WindowMove.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdint>

namespace platform::windows {

bool moveX11Window(QWidget& window, QPoint topLeft)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    QWindow* handle = window.windowHandle();
    if (!x11 || !x11->connection() || !handle || !window.isVisible() || !handle->screen())
        return false;
    // Qt keeps a screen's corner in X's pixels and scales from there.
    const QScreen* screen = handle->screen();
    const QRect frame = screen->geometry();
    const double ratio = screen->devicePixelRatio();
    // Only the offset within the screen is scaled: with a corner at (1920, 0) and a ratio of 2,
    // (2020, 50) becomes (2120, 100).
    const QPoint native = ((QPointF(topLeft - frame.topLeft()) * ratio) + QPointF(frame.topLeft())).toPoint();
    // Positions can be negative; going through the signed type keeps their bits in the unsigned
    // request.
    const std::uint32_t values[] = {std::uint32_t(std::int32_t(native.x())), std::uint32_t(std::int32_t(native.y()))};
    xcb_configure_window(
        x11->connection(), xcb_window_t(window.winId()), XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    xcb_flush(x11->connection());
    return true;
}

} // namespace platform::windows
