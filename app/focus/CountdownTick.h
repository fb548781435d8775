#pragma once

#include "platform/clock/Clock.h"
#include "shared/Date.h"

#include <functional>

namespace vesk {

// Calls back at each moment a countdown's shown second changes. Countdowns show their seconds
// rounded up, so the text changes as the time left crosses a whole second; every view of a
// countdown ticks on those moments, each from one reading of the clock, so no two views of one
// round ever show different seconds. It stops once the countdown reaches zero. Main thread only.
class CountdownTick final {
public:
    explicit CountdownTick(platform::clock::Clock& clock) : m_clock(clock) {}
    ~CountdownTick() { stop(); }
    CountdownTick(const CountdownTick&) = delete;
    CountdownTick& operator=(const CountdownTick&) = delete;

    // Calls `changed` with the clock's reading at each change of the shown second of a countdown
    // that ends at `deadline`, replacing any countdown followed before.
    void start(Date deadline, std::function<void(Date now)> changed);
    void stop();
    bool active() const { return m_handle.active(); }

    // How long until the shown second of `left` seconds changes; none once nothing is left.
    static double untilChange(double left);

private:
    void arm(Date now);

    platform::clock::Clock& m_clock;
    platform::clock::Handle m_handle;
    Date m_deadline;
    std::function<void(Date)> m_changed;
    unsigned m_generation = 0;
};

} // namespace vesk
