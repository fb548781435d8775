#include "app/desk/DeskWindowPlacement.h"

#include "app/shell/DashboardWindow.h"
#include "platform/screens/Screens.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace vesk {

QWidget* DeskWindowPlacement::window()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == DashboardWindow::identifier)
            return widget;
    return nullptr;
}

Size DeskWindowPlacement::fit(Size size, const Rect& visible)
{
    const Size first = DashboardWindow::contentSize;
    const Size least = DashboardWindow::minimumContentSize;
    double width = std::isfinite(size.width) ? size.width : first.width;
    double height = std::isfinite(size.height) ? size.height : first.height;
    width = std::min(std::max(width, least.width), visible.width());
    height = std::min(std::max(height, least.height), visible.height());
    return Size{width, height};
}

Rect DeskWindowPlacement::resized(const Rect& frame, Size size, const Rect& visible)
{
    const Size fitted = fit(size, visible);
    // y up: the top edge is the frame's maximum y.
    double x = frame.minX();
    double y = frame.maxY() - fitted.height;
    x = std::clamp(x, visible.minX(), std::max(visible.minX(), visible.maxX() - fitted.width));
    y = std::clamp(y, visible.minY(), std::max(visible.minY(), visible.maxY() - fitted.height));
    return Rect::make(x, y, fitted.width, fitted.height);
}

void DeskWindowPlacement::resize(Size size, platform::screens::Screens& screens)
{
    QWidget* dashboard = window();
    if (!dashboard)
        return;
    const auto space = screens.space();
    const Rect frame = space.fromQt(QRectF(dashboard->geometry()));
    std::optional<platform::screens::Screen> home;
    double most = 0;
    for (const auto& screen : screens.screens()) {
        const double overlap =
            std::max(0.0, std::min(frame.maxX(), screen.frame.maxX()) - std::max(frame.minX(), screen.frame.minX()))
            * std::max(0.0, std::min(frame.maxY(), screen.frame.maxY()) - std::max(frame.minY(), screen.frame.minY()));
        if (overlap > most) {
            most = overlap;
            home = screen;
        }
    }
    if (!home)
        home = screens.mainScreen();
    if (!home)
        return;
    // The window manager's decorations stay inside the visible frame too.
    const QRect outer = dashboard->frameGeometry();
    const QRect inner = dashboard->geometry();
    const double left = inner.left() - outer.left();
    const double right = outer.right() - inner.right();
    const double top = inner.top() - outer.top();
    const double bottom = outer.bottom() - inner.bottom();
    const Rect& visible = home->visibleFrame;
    const Rect room = Rect::make(visible.minX() + left, visible.minY() + bottom,
        std::max(0.0, visible.width() - left - right), std::max(0.0, visible.height() - top - bottom));
    dashboard->setGeometry(space.toQt(resized(frame, size, room)).toRect());
}

} // namespace vesk
