/*
 * Value types for points, sizes and rectangles in double coordinates. Rect stores its origin and
 * size as given, and either size may be negative. The edge accessors put the two ends in order,
 * and the containment, overlap and inset methods build on those edges rather than on the stored
 * fields.
 */
#pragma once

#include <algorithm>

namespace vesk {

// Global points with the origin at the bottom-left of the primary screen and y growing upwards.
struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    Point origin;
    Size size;

    static constexpr Rect make(double x, double y, double width, double height)
    {
        return Rect{{x, y}, {width, height}};
    }

    // An origin.x of 10 with a width of -4 has the edges 6 and 10, and width() gives 4.
    constexpr double minX() const { return std::min(origin.x, origin.x + size.width); }
    constexpr double maxX() const { return std::max(origin.x, origin.x + size.width); }
    constexpr double minY() const { return std::min(origin.y, origin.y + size.height); }
    constexpr double maxY() const { return std::max(origin.y, origin.y + size.height); }
    constexpr double midX() const { return (minX() + maxX()) / 2; }
    constexpr double midY() const { return (minY() + maxY()) / 2; }
    constexpr double width() const { return maxX() - minX(); }
    constexpr double height() const { return maxY() - minY(); }
    // Reads the stored size, so a negative width is not empty.
    constexpr bool isEmpty() const { return size.width == 0 || size.height == 0; }

    // Half-open on the far edges, as the platform's containment test is.
    constexpr bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    constexpr bool intersects(const Rect& o) const
    {
        // The comparisons are strict, so rectangles that merely share an edge do not intersect.
        return !isEmpty() && !o.isEmpty() && minX() < o.maxX() && o.minX() < maxX() && minY() < o.maxY()
            && o.minY() < maxY();
    }
    constexpr Rect insetBy(double dx, double dy) const
    {
        return make(minX() + dx, minY() + dy, width() - 2 * dx, height() - 2 * dy);
    }
    constexpr Rect offsetBy(double dx, double dy) const
    {
        // Keeps the stored size with its sign, unlike insetBy, which starts from the ordered
        // edges.
        return make(origin.x + dx, origin.y + dy, size.width, size.height);
    }

    bool operator==(const Rect&) const = default;
};

} // namespace vesk
