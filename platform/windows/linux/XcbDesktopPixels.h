#pragma once

#include <QImage>
#include <QRect>

#include <xcb/xcb.h>

namespace platform::windows {

// The root window's pixels within `area` (X's own pixels) read through a shared-memory segment
// (MIT-SHM): the server writes them in place, where a plain GetImage sends megabytes of a
// full-screen read through the socket. Null where the server lacks the extension, cannot attach
// the segment (another host) or keeps pixels in a form other than 32 bits in this host's order.
// The segment is kept for the next read once the picture is gone. Main thread only.
QImage xcbDesktopPixels(xcb_connection_t* connection, xcb_window_t root, const QRect& area);

} // namespace platform::windows
