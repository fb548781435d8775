/*
 * Works out which screen edge holds a panel by comparing the full screen with its visible part,
 * then turns a marked area into a route along that edge. The edge test in `isVertical` feeds both
 * `dockEdge::of` and `DockFit::make`, so they agree on the axis. Routes are stored as fractions of
 * the usable length, not as points.
 */
#include "app/pet/DockFit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vesk {

namespace {

struct Gaps {
    double bottom, left, right;
    double side() const { return std::max(left, right); }
};

// Y grows upwards here: the bottom gap is the difference of the two minimum y values.
Gaps gaps(const Rect& screen, const Rect& visible)
{
    return {visible.minY() - screen.minY(), visible.minX() - screen.minX(), screen.maxX() - visible.maxX()};
}

} // namespace

double dockEdge::rotation(PetDockEdge edge)
{
    switch (edge) {
    case PetDockEdge::bottom:
        return 0;
    case PetDockEdge::left:
        return -std::numbers::pi / 2;
    case PetDockEdge::right:
        return std::numbers::pi / 2;
    }
    return 0;
}

std::optional<PetDockEdge> dockEdge::of(const Rect& screen, const Rect& visible)
{
    const auto vertical = DockFit::isVertical(screen, visible);
    if (!vertical)
        return std::nullopt;
    if (!*vertical)
        return PetDockEdge::bottom;
    const Gaps g = gaps(screen, visible);
    return g.left > g.right ? PetDockEdge::left : PetDockEdge::right;
}

double dockEdge::automaticSpan(const Rect& screen, const Rect& visible, double size)
{
    const auto edge = of(screen, visible);
    const Gaps g = gaps(screen, visible);
    double thickness = g.bottom;
    double length = visible.width();
    if (edge == PetDockEdge::left || edge == PetDockEdge::right) {
        thickness = edge == PetDockEdge::left ? g.left : g.right;
        length = visible.height();
    }
    double value = thickness * 1.65;
    const double room = length - size - 4;
    // Below 1 the division is skipped, which avoids a zero or negative divisor. With a 60 point
    // bottom gap, width 1000 and size 56, 99 / 940 gives about 0.105.
    if (room >= 1)
        value /= room;
    // `std::clamp` would pass NaN through, so it is caught first.
    if (std::isnan(value))
        return 0.005;
    return std::clamp(value, 0.005, 0.3);
}

std::optional<bool> DockFit::isVertical(const Rect& screen, const Rect& visible)
{
    const Gaps g = gaps(screen, visible);
    // A side gap must beat the bottom one; a tie counts as bottom.
    if (g.side() > 5 && g.side() > g.bottom)
        return true;
    if (g.bottom > 5)
        return false;
    return std::nullopt;
}

std::optional<DockFit> DockFit::make(
    const Rect& selection, const Rect& screen, const Rect& visible, const QString& display, double size)
{
    const auto vertical = isVertical(screen, visible);
    if (!vertical)
        return std::nullopt;
    // Half the pet plus 2 points at each end, the same `size + 4` that `automaticSpan` subtracts.
    const double margin = size / 2 + 2;
    const Rect inner = visible.insetBy(margin, margin);
    const double low = *vertical ? inner.origin.y : inner.origin.x;
    const double length = *vertical ? inner.size.height : inner.size.width;
    const double a = *vertical ? selection.minY() : selection.minX();
    const double b = *vertical ? selection.maxY() : selection.maxX();
    if (!(length > 0))
        return std::nullopt;
    double start = (a - low) / length;
    if (!(start >= 0))
        start = 0;
    double end = (b - low) / length;
    if (end > 1)
        end = 1;
    // A selection wholly outside the range makes this negative and is refused too. With length
    // 940, fractions 0.1 to 0.3 cover 188 points and give center 0.2, span 0.2.
    if (!(length * (end - start) >= 40))
        return std::nullopt;
    return DockFit{display, *vertical, (start + end) / 2, end - start};
}

void DockFit::toJson(json::Object& obj) const
{
    json::put(obj, "display", display);
    json::put(obj, "vertical", vertical);
    json::put(obj, "center", center);
    json::put(obj, "span", span);
}

DockFit DockFit::fromJson(const json::Object& obj)
{
    return {json::req<QString>(obj, "display"), json::req<bool>(obj, "vertical"), json::req<double>(obj, "center"),
        json::req<double>(obj, "span")};
}

} // namespace vesk
