#pragma once

#include <QPoint>

class QWidget;

namespace platform::windows {

// Moves a top-level window to `topLeft` (global, in Qt's coordinates) with one request to the X
// server and nothing else: Qt's own move sends the window's size hints again with every step, and
// the server and the window manager answer each. For a window that walks many times a second; Qt
// learns the new place from the server's notice. Elsewhere, or before the window has its native
// window, the usual move.
void moveWindow(QWidget& window, QPoint topLeft);

} // namespace platform::windows
