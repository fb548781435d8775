#pragma once

#include "shared/TrafficRate.h"

#include <cstdint>
#include <optional>

namespace vesk {

// The two cumulative byte counters of a network interface.
struct TrafficCounter {
    std::uint64_t received = 0;
    std::uint64_t sent = 0;

    // Rates from the earlier counter to this one over `elapsed` seconds. Absent when a counter went
    // backwards (an interface reset) or the interval lies outside 0.25 to 8 seconds.
    std::optional<TrafficRate> rates(const TrafficCounter& since, double elapsed) const;

    bool operator==(const TrafficCounter&) const = default;
};

} // namespace vesk
