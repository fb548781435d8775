/*
 * Base parts shared by the clocks: an owned notices object, and a wall interval that reads as
 * infinite once the date has moved back.
 */
#include "platform/clock/Clock.h"

#include "platform/clock/ClockNotices.h"

#include <limits>

namespace platform::clock {

Clock::Clock() : m_notices(std::make_unique<ClockNotices>()) {}

Clock::~Clock() = default;

ClockNotices& Clock::notices()
{
    return *m_notices;
}

double Clock::wallSince(vesk::Date earlier) const
{
    const double interval = now().since(earlier);
    return interval < 0 ? std::numeric_limits<double>::infinity() : interval;
}

} // namespace platform::clock
