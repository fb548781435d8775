/*
 * Clears only the minimised bit, so the window's other states survive, before showing and
 * activating it.
 */
#include "app/shell/BringForward.h"

#include <QWidget>

namespace vesk {

void bringForward(QWidget& window)
{
    if (window.isMinimized())
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace vesk
