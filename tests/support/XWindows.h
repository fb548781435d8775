#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QWidget>

struct xcb_connection_t;

namespace vesk::test {

// The window's bounding shape as the X server holds it, in its own pixels: the whole window when it
// is not shaped. For display children, on Qt's connection.
QRegion boundingShape(const QWidget& window);

// What the X server holds of `area` of the window, as 32-bit RGB; asked on Qt's connection, so
// after every request Qt and this program sent before. Null when it cannot be read.
QImage windowPixels(const QWidget& window, const QRect& area);

// The pixels of a `size` window that its shape leaves out, over all four corners.
int cutArea(const QRegion& shape, const QSize& size);

// What X clients (xprop, xwininfo) say of a window, in a display child: one property as xprop
// prints it, the active window, where the window manager shows it (in the root's pixels) and
// whether it is mapped and viewable.
QString xprop(const QWidget& window, const char* property);
WId activeWindow();
QRect onScreen(const QWidget& window);
bool mapped(const QWidget& window);

// Stands in for a compositing manager: its own client owns screen 0's compositor selection while
// it lives, and leaving closes that client, as a compositor that quits would.
class CompositorStandIn {
public:
    CompositorStandIn();
    ~CompositorStandIn();
    CompositorStandIn(const CompositorStandIn&) = delete;
    CompositorStandIn& operator=(const CompositorStandIn&) = delete;

    bool owns() const { return m_owns; }

private:
    xcb_connection_t* m_connection = nullptr;
    bool m_owns = false;
};

} // namespace vesk::test
