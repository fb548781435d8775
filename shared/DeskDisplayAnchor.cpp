/*
 * Turns a window's origin into its share of a display's free space, and that share back into an
 * origin on a frame of any size.
 */
#include "shared/DeskDisplayAnchor.h"

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

double fractionOf(double offset, double free)
{
    // A window as large as the frame or larger leaves nothing to divide by, so it counts as 0.
    return free > 0 ? std::clamp(offset / free, 0.0, 1.0) : 0.0;
}

} // namespace

std::optional<DeskDisplayAnchor> DeskDisplayAnchor::make(
    const QString& display, Point origin, Size size, const Rect& visible)
{
    if (visible.isEmpty() || !std::isfinite(origin.x) || !std::isfinite(origin.y))
        return std::nullopt;
    // A window 200 wide at x 400 on a frame from 0 to 1000 gives 400 / 800 = 0.5; on a frame 1800
    // wide, origin() puts it at 800.
    return DeskDisplayAnchor{display, fractionOf(origin.x - visible.minX(), visible.width() - size.width),
        fractionOf(origin.y - visible.minY(), visible.height() - size.height)};
}

Point DeskDisplayAnchor::origin(Size size, const Rect& visible) const
{
    // Never negative, so an oversized window starts at the frame's minimum edge.
    const double freeWidth = std::max(visible.width() - size.width, 0.0);
    const double freeHeight = std::max(visible.height() - size.height, 0.0);
    // Fractions from a file may lie outside 0...1; clamped, the window stays on the visible frame.
    const double fx = std::clamp(x, 0.0, 1.0);
    const double fy = std::clamp(y, 0.0, 1.0);
    // std::round rounds halves away from zero.
    return Point{std::round(visible.minX() + fx * freeWidth), std::round(visible.minY() + fy * freeHeight)};
}

void DeskDisplayAnchor::toJson(json::Object& obj) const
{
    json::put(obj, "display", display);
    json::put(obj, "x", x);
    json::put(obj, "y", y);
}

DeskDisplayAnchor DeskDisplayAnchor::fromJson(const json::Object& obj)
{
    return DeskDisplayAnchor{
        json::req<QString>(obj, "display"), json::req<double>(obj, "x"), json::req<double>(obj, "y")};
}

} // namespace vesk
