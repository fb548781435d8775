#pragma once

#include "shared/Geometry.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace vesk::rectMath {

// Negative sizes made positive.
inline Rect standardized(const Rect& r)
{
    return Rect::make(r.minX(), r.minY(), r.width(), r.height());
}

// The common part; none when the two do not overlap (touching edges give an empty rectangle).
inline std::optional<Rect> intersection(const Rect& a, const Rect& b)
{
    const double x0 = std::max(a.minX(), b.minX()), x1 = std::min(a.maxX(), b.maxX());
    const double y0 = std::max(a.minY(), b.minY()), y1 = std::min(a.maxY(), b.maxY());
    if (x1 < x0 || y1 < y0)
        return std::nullopt;
    return Rect::make(x0, y0, x1 - x0, y1 - y0);
}

// Origin rounded down, far edges rounded up.
inline Rect integralOutward(const Rect& r)
{
    const double x0 = std::floor(r.minX()), y0 = std::floor(r.minY());
    return Rect::make(x0, y0, std::ceil(r.maxX()) - x0, std::ceil(r.maxY()) - y0);
}

} // namespace vesk::rectMath
