#pragma once

#include "shared/Date.h"

#include <optional>
#include <vector>

namespace vesk {

// The last minute of a 0-to-1 activity value (processor or graphics load), for the activity graphs.
struct ActivityTrace {
    struct Point {
        Date date;
        double value = 0;
        bool operator==(const Point&) const = default;
    };

    static constexpr std::size_t maxPoints = 60;
    static constexpr double window = 60; // seconds before the newest point
    static constexpr double maxGap = 3;  // seconds between consecutive points

    std::vector<Point> points; // oldest first

    // Adds a sample. A missing or out-of-range value empties the trace; a gap over 3 s or a step back
    // in time starts it afresh; a sample at an instant already held replaces that point.
    void record(std::optional<double> value, Date at);

    std::optional<double> average() const;
    std::optional<double> peak() const;

    bool operator==(const ActivityTrace&) const = default;
};

} // namespace vesk
