#pragma once

namespace vesk {

// Received and sent bytes per second.
struct TrafficRate {
    double down = 0;
    double up = 0;
    bool operator==(const TrafficRate&) const = default; // a rate that is not a number equals nothing
};

} // namespace vesk
