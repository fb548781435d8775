#pragma once

#include "platform/clock/Clock.h"

namespace platform::clock {

// The real clock: `after` fires from a timerfd on CLOCK_BOOTTIME, so it counts suspended time and
// has no coarse-timer slack.
class SystemClock final : public Clock {
public:
    vesk::Date now() const override;
    double continuous() const override;
    double uptime() const override;
    Handle after(double seconds, std::function<void()> fn) override;
    Handle frames(std::function<void(double)> fn) override;
};

} // namespace platform::clock
