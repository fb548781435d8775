#pragma once

#include "platform/clock/Clock.h"

#include <memory>

namespace platform::clock {

// The real clock: `after` fires from a timerfd on CLOCK_BOOTTIME, so it counts suspended time and
// has no coarse-timer slack. One descriptor serves every pending callback of the clock: it is armed
// to the earliest deadline of a queue kept in deadline order. Main thread only.
class WallClockWatch;
class TimeZoneWatch;

class SystemClock final : public Clock {
public:
    SystemClock();
    ~SystemClock() override;

    vesk::Date now() const override;
    double continuous() const override;
    double uptime() const override;
    Handle after(double seconds, std::function<void()> fn) override;
    // Every run of one clock shares one display tick, so views animated together paint together.
    Handle frames(std::function<void(double)> fn) override;
    // Watches the system's clock and /etc/localtime from the first call on.
    ClockNotices& notices() override;

private:
    std::unique_ptr<WallClockWatch> m_wallWatch;
    std::unique_ptr<TimeZoneWatch> m_zoneWatch;
    struct Timers;
    struct Ticker;
    std::shared_ptr<Timers> m_timers;
    std::shared_ptr<Ticker> m_ticker;
};

} // namespace platform::clock
