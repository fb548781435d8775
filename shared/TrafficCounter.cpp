#include "shared/TrafficCounter.h"

namespace vesk {

std::optional<TrafficRate> TrafficCounter::rates(const TrafficCounter& since, double elapsed) const
{
    if (received < since.received || sent < since.sent)
        return std::nullopt;
    // Written so that a NaN interval fails too.
    if (!(elapsed >= 0.25 && elapsed <= 8))
        return std::nullopt;
    return TrafficRate{
        static_cast<double>(received - since.received) / elapsed, static_cast<double>(sent - since.sent) / elapsed};
}

} // namespace vesk
