#pragma once

#include <QPoint>

class QWidget;

namespace platform::windows {

// Moves a shown top-level window to `topLeft` (global, in Qt's coordinates) with one configure
// request to the X server; false, having done nothing, when the window has no X window to move.
bool moveX11Window(QWidget& window, QPoint topLeft);

} // namespace platform::windows
