/*
 * Captures the dashboard window's place on a screen and puts it back later. Geometry is read from
 * Qt, converted to a space where y grows upwards, worked out there, and converted back only when
 * the window is set. Sizes describe the content while anchors describe the whole frame, so the
 * decorations are measured from the live window and taken off or added between the two. Both
 * resize and apply pass sizes through fit and finish in setContentFrame.
 */
#include "app/desk/DeskWindowPlacement.h"

#include "app/shell/DashboardWindow.h"
#include "platform/screens/Screens.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

// What the window manager's frame adds on each side of the content, in points.
struct Decorations {
    double left = 0;
    double right = 0;
    double top = 0;
    double bottom = 0;

    // Differences between like edges, so QRect's inclusive right and bottom cancel out: an outer
    // top of 100 and an inner top of 130 give 30.
    static Decorations of(const QWidget& window)
    {
        const QRect outer = window.frameGeometry();
        const QRect inner = window.geometry();
        return Decorations{double(inner.left() - outer.left()), double(outer.right() - inner.right()),
            double(inner.top() - outer.top()), double(outer.bottom() - inner.bottom())};
    }

    // The room the content has on a visible frame once the decorations are inside it too.
    Rect room(const Rect& visible) const
    {
        // With y up, minY is the lower edge, hence the bottom decoration there. A visible frame of
        // 1000 by 800 at 0,0 with 5 left, right and bottom and 30 on top leaves 990 by 765 at 5,5.
        return Rect::make(visible.minX() + left, visible.minY() + bottom, std::max(0.0, visible.width() - left - right),
            std::max(0.0, visible.height() - top - bottom));
    }
};

double overlap(const Rect& a, const Rect& b)
{
    // Each axis is held at zero by itself; otherwise two negative gaps would multiply into a
    // positive area for rectangles that lie apart diagonally.
    return std::max(0.0, std::min(a.maxX(), b.maxX()) - std::max(a.minX(), b.minX()))
        * std::max(0.0, std::min(a.maxY(), b.maxY()) - std::max(a.minY(), b.minY()));
}

// The screen holding the larger part of `frame`, if any.
std::optional<platform::screens::Screen> holding(const Rect& frame, const platform::screens::Screens& screens)
{
    std::optional<platform::screens::Screen> home;
    double most = 0;
    for (const auto& screen : screens.screens()) {
        const double area = overlap(frame, screen.frame);
        // Strictly greater: on a tie the screen listed first stays, and a frame that touches no
        // screen yields none.
        if (area > most) {
            most = area;
            home = screen;
        }
    }
    return home;
}

// Sets the content's frame; a fitted size under the window's minimum lowers that minimum, so that
// the visible frame keeps the last word.
void setContentFrame(QWidget& window, const Rect& content, const platform::screens::Space& space)
{
    const Size least = DashboardWindow::minimumContentSize;
    // Set before the geometry, because Qt holds a widget's size to its minimum. Content 500.7 wide
    // under a minimum of 600 makes the minimum 500; rounding down keeps it from exceeding the
    // content.
    window.setMinimumSize(int(std::min(least.width, std::floor(content.width()))),
        int(std::min(least.height, std::floor(content.height()))));
    window.setGeometry(space.toQt(content).toRect());
}

} // namespace

void DeskWindowPlacement::toJson(json::Object& obj) const
{
    json::put(obj, "size", size);
    json::put(obj, "anchor", anchor);
}

DeskWindowPlacement DeskWindowPlacement::fromJson(const json::Object& obj)
{
    // The size is required; the anchor may be absent, and apply then centres the frame.
    return DeskWindowPlacement{json::req<Size>(obj, "size"), json::opt<DeskDisplayAnchor>(obj, "anchor")};
}

QWidget* DeskWindowPlacement::window()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == DashboardWindow::identifier)
            return widget;
    return nullptr;
}

std::optional<platform::screens::Screen> DeskWindowPlacement::screen(platform::screens::Screens& screens)
{
    QWidget* dashboard = window();
    if (!dashboard)
        return std::nullopt;
    return holding(screens.space().fromQt(QRectF(dashboard->frameGeometry())), screens);
}

std::optional<DeskWindowPlacement> DeskWindowPlacement::current(platform::screens::Screens& screens)
{
    QWidget* dashboard = window();
    if (!dashboard)
        return std::nullopt;
    const auto space = screens.space();
    const Rect content = space.fromQt(QRectF(dashboard->geometry()));
    const Rect outer = space.fromQt(QRectF(dashboard->frameGeometry()));
    const auto home = holding(outer, screens);
    if (!home)
        return std::nullopt;
    // The content's size is paired with the outer frame's anchor, the same split apply undoes when
    // it adds the decorations back.
    return DeskWindowPlacement{
        content.size, DeskDisplayAnchor::make(home->id, outer.origin, outer.size, home->visibleFrame)};
}

Size DeskWindowPlacement::fit(Size size, const Rect& visible)
{
    const Size first = DashboardWindow::contentSize;
    const Size least = DashboardWindow::minimumContentSize;
    double width = std::isfinite(size.width) ? size.width : first.width;
    double height = std::isfinite(size.height) ? size.height : first.height;
    // The order decides conflicts: a width of 400 with a minimum of 600 on a visible width of 500
    // is raised to 600, then cut to 500.
    width = std::min(std::max(width, least.width), visible.width());
    height = std::min(std::max(height, least.height), visible.height());
    return Size{width, height};
}

Rect DeskWindowPlacement::resized(const Rect& frame, Size size, const Rect& visible)
{
    const Size fitted = fit(size, visible);
    // y up: the top edge is the frame's maximum y.
    double x = frame.minX();
    // A frame from y 100 to 500 resized to a height of 300 starts at 200, so its top stays at 500.
    double y = frame.maxY() - fitted.height;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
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
    std::optional<platform::screens::Screen> home = holding(frame, screens);
    if (!home)
        home = screens.mainScreen();
    if (!home)
        return;
    // The frame here is the content's, so it is clamped to the room inside the decorations rather
    // than to the full visible frame.
    const Rect room = Decorations::of(*dashboard).room(home->visibleFrame);
    setContentFrame(*dashboard, resized(frame, size, room), space);
}

void DeskWindowPlacement::apply(platform::screens::Screens& screens) const
{
    QWidget* dashboard = window();
    if (!dashboard)
        return;
    const auto space = screens.space();
    std::optional<platform::screens::Screen> home;
    // The anchor's display wins over where the window is now; an id that matches no connected
    // screen falls through to the next choices.
    if (anchor) {
        for (const auto& screen : screens.screens())
            if (screen.id == anchor->display) {
                home = screen;
                break;
            }
    }
    if (!home)
        home = holding(space.fromQt(QRectF(dashboard->frameGeometry())), screens);
    if (!home && !screens.screens().empty())
        home = screens.screens().front();
    if (!home)
        return;
    const Decorations decorations = Decorations::of(*dashboard);
    const Rect& visible = home->visibleFrame;
    // The content is fitted to the room without decorations, then the outer size is rebuilt from
    // it, since the origin below is that of the whole frame on the full visible frame.
    const Size fitted = fit(size, decorations.room(visible));
    const Size outer{
        fitted.width + decorations.left + decorations.right, fitted.height + decorations.top + decorations.bottom};
    // The anchor places the whole frame, even when its display is not connected.
    const Point origin = anchor ? anchor->origin(outer, visible)
                                : Point{visible.midX() - outer.width / 2, visible.midY() - outer.height / 2};
    // Steps from the outer origin back to the content's: 200,100 with 5 on the left and 8 at the
    // bottom becomes 205,108.
    setContentFrame(*dashboard,
        Rect::make(origin.x + decorations.left, origin.y + decorations.bottom, fitted.width, fitted.height), space);
}

} // namespace vesk
