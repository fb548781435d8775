#include "app/focus/CountdownTick.h"

#include <cmath>

namespace vesk {

void CountdownTick::start(Date deadline, std::function<void(Date)> changed)
{
    stop();
    m_deadline = deadline;
    m_changed = std::move(changed);
    arm(m_clock.now());
}

void CountdownTick::stop()
{
    ++m_generation;
    m_handle.cancel();
}

double CountdownTick::untilChange(double left)
{
    if (!(left > 0) || !std::isfinite(left))
        return 0;
    // 24.3 s shows as 25 until 24 s are left; exactly 25 s shows 25 for one more second.
    return left - (std::ceil(left) - 1);
}

void CountdownTick::arm(Date now)
{
    const double wait = untilChange(m_deadline.since(now));
    if (!(wait > 0))
        return;
    m_handle = m_clock.after(wait, [this, generation = m_generation] {
        const Date reading = m_clock.now();
        m_changed(reading);
        // The callback may have stopped or restarted the countdown.
        if (generation == m_generation)
            arm(reading);
    });
}

} // namespace vesk
