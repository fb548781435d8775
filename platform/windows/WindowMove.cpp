/*
 * Tries the direct X11 request first and falls back to Qt's own move when that returns false.
 */
#include "platform/windows/WindowMove.h"

#include "platform/windows/linux/X11WindowMove.h"

#include <QWidget>

namespace platform::windows {

void moveWindow(QWidget& window, QPoint topLeft)
{
    if (!moveX11Window(window, topLeft))
        window.move(topLeft);
}

} // namespace platform::windows
