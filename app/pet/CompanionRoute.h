#pragma once

#include "shared/Geometry.h"

#include <optional>
#include <vector>

namespace vesk {

// The path of one walk: the window's frame in screen points and the path's vertices relative to it.
struct CompanionRoute {
    Rect frame;
    std::vector<Point> points;
    std::vector<double> times; // path length up to each point over the whole length
    double distance = 0;

    bool operator==(const CompanionRoute&) const = default;

    // A loop around `area`, or with `orbit` false a line under it and back, kept inside `screen`.
    static std::optional<CompanionRoute> around(const Rect& area, const Rect& screen, bool orbit, double size);
    // Along the panel's edge of `visible`; the pet's outer side reaches `seam` points onto the panel.
    static std::optional<CompanionRoute> dock(
        const Rect& screen, const Rect& visible, double span, double size, double center = 0.5, double seam = 1);
    static std::optional<CompanionRoute> through(const std::vector<Point>& vertices, const Rect& screen, double size);
};

} // namespace vesk
