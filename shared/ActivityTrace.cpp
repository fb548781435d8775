/*
 * Keeps recent load samples in time order and reduces them to a mean or a maximum. Old points go
 * only when `record` runs, so both results cover what its last call left.
 */
#include "shared/ActivityTrace.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace vesk {

void ActivityTrace::record(std::optional<double> value, Date at)
{
    if (!value || !std::isfinite(*value) || *value < 0 || *value > 1) {
        points.clear();
        return;
    }
    if (!points.empty()) {
        const double gap = at.since(points.back().date);
        // Negated so that a gap that is not a number clears the points too.
        if (!(gap >= 0 && gap <= maxGap))
            points.clear();
    }
    // With a sample at 100 s, a point from 40 s goes and one from 41 s stays.
    std::erase_if(points, [at](const Point& p) { return at.since(p.date) >= window || p.date == at; });
    points.push_back(Point{at, *value});
    // Bites only when samples come less than a second apart.
    if (points.size() > maxPoints)
        points.erase(points.begin(), points.end() - static_cast<std::ptrdiff_t>(maxPoints));
}

std::optional<double> ActivityTrace::average() const
{
    if (points.empty())
        return std::nullopt;
    const double sum = std::accumulate(
        points.begin(), points.end(), 0.0, [](double total, const Point& p) { return total + p.value; });
    return sum / static_cast<double>(points.size());
}

std::optional<double> ActivityTrace::peak() const
{
    if (points.empty())
        return std::nullopt;
    return std::max_element(points.begin(), points.end(), [](const Point& a, const Point& b) {
        return a.value < b.value;
    })->value;
}

} // namespace vesk
