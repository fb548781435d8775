/*
 * Turns a path in screen coordinates into a route the pet can walk. `around` and `dock` work out
 * the vertices, ending each path where it began, and hand them to `through`, which measures them,
 * fits a frame and makes the points local to it. Input that yields no walkable path gives an empty
 * result.
 */
#include "app/pet/CompanionRoute.h"

#include "app/pet/DockFit.h"
#include "app/pet/RectMath.h"

#include <algorithm>
#include <cmath>

namespace vesk {

std::optional<CompanionRoute> CompanionRoute::through(
    const std::vector<Point>& vertices, const Rect& screen, double size)
{
    // Written as a negation so that a NaN size is refused too.
    if (vertices.empty() || !(size > 0))
        return std::nullopt;
    std::vector<Point> kept{vertices.front()};
    std::vector<double> cumulative{0};
    for (std::size_t i = 1; i < vertices.size(); ++i) {
        const Point v = vertices[i], last = kept.back();
        // Compares with the last kept vertex only, so a closing vertex equal to the first
        // survives.
        if (v.x == last.x && v.y == last.y)
            continue;
        cumulative.push_back(cumulative.back() + std::hypot(v.x - last.x, v.y - last.y));
        kept.push_back(v);
    }
    const double total = cumulative.back();
    // A single distinct point has length 0, which would divide by zero in the times below.
    if (!(total > 0))
        return std::nullopt;
    double x0 = kept[0].x, x1 = kept[0].x, y0 = kept[0].y, y1 = kept[0].y;
    for (const Point& p : kept) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    // Leaves room for half the sprite plus 2 points: at size 36, a line from x 100 to 300 gets a
    // box from 80 to 320.
    const double grow = size / 2 + 2;
    const Rect box =
        rectMath::integralOutward(Rect::make(x0 - grow, y0 - grow, x1 - x0 + 2 * grow, y1 - y0 + 2 * grow));
    const auto frame = rectMath::intersection(box, screen);
    if (!frame)
        return std::nullopt;
    CompanionRoute route{*frame, {}, {}, total};
    for (std::size_t i = 0; i < kept.size(); ++i) {
        route.points.push_back({kept[i].x - frame->origin.x, kept[i].y - frame->origin.y});
        // Times are fractions of the length: a 200-point walk out and back gives 0, 0.5, 1.
        route.times.push_back(cumulative[i] / total);
    }
    return route;
}

std::optional<CompanionRoute> CompanionRoute::around(const Rect& area, const Rect& screen, bool orbit, double size)
{
    const bool finiteArea = std::isfinite(area.origin.x) && std::isfinite(area.origin.y)
        && std::isfinite(area.size.width) && std::isfinite(area.size.height);
    if (!(size > 0) || !(size < screen.width() && size < screen.height()) || !finiteArea)
        return std::nullopt;
    const double margin = size / 2 + 2;
    Rect path;
    if (orbit)
        path = Rect::make(
            area.minX() - margin, area.minY() - margin, area.width() + 2 * margin, area.height() + 2 * margin);
    else
        path = Rect::make(area.minX() + margin, area.minY() - margin, std::max(area.width() - 2 * margin, 0.0), 0);
    const Rect bounds = screen.insetBy(margin, margin);
    const auto clamp = [&](double x, double y) {
        return Point{
            std::min(std::max(x, bounds.minX()), bounds.maxX()), std::min(std::max(y, bounds.minY()), bounds.maxY())};
    };
    std::vector<Point> vertices;
    // With y up, this runs clockwise from the top left and repeats that corner to close the loop.
    if (orbit)
        vertices = {clamp(path.minX(), path.maxY()), clamp(path.maxX(), path.maxY()), clamp(path.maxX(), path.minY()),
            clamp(path.minX(), path.minY()), clamp(path.minX(), path.maxY())};
    else
        vertices = {clamp(path.minX(), path.maxY()), clamp(path.maxX(), path.maxY()), clamp(path.minX(), path.maxY())};
    return through(vertices, screen, size);
}

std::optional<CompanionRoute> CompanionRoute::dock(
    const Rect& screen, const Rect& visible, double span, double size, double center, double seam)
{
    const double margin = size / 2 + 2;
    const Rect inner = visible.insetBy(margin, margin);
    const auto edge = dockEdge::of(screen, visible);
    if (!std::isfinite(span) || !std::isfinite(center) || !(inner.size.width > 0) || !(inner.size.height > 0) || !edge)
        return std::nullopt;
    const double s = std::clamp(span, 0.005, 1.0);
    // Shifts the centre so the whole span fits: span 0.4 with centre 0.9 becomes centre 0.8,
    // covering 0.6 to 1.
    const double c = std::clamp(center, s / 2, 1 - s / 2);
    // A larger seam brings the path nearer the dock edge: size 36 and seam 4 put it 14 points
    // inside.
    const double offset = size / 2 - seam;
    std::vector<Point> vertices;
    if (*edge == PetDockEdge::bottom) {
        const double y = visible.minY() + offset;
        const double mid = inner.minX() + c * inner.width(), half = s * inner.width() * 0.5;
        vertices = {{mid - half, y}, {mid + half, y}, {mid - half, y}};
    } else {
        const double x = *edge == PetDockEdge::left ? visible.minX() + offset : visible.maxX() - offset;
        const double mid = inner.minY() + c * inner.height(), half = s * inner.height() * 0.5;
        vertices = {{x, mid - half}, {x, mid + half}, {x, mid - half}};
    }
    // Clipped to the whole screen, so the window may reach over the panel.
    return through(vertices, screen, size);
}

} // namespace vesk
