#pragma once

#include "platform/clock/Clock.h"

#include <cstdint>
#include <map>
#include <utility>

namespace platform::clock {

// The test clock: nothing moves until a test says so.
class ManualClock final : public Clock {
public:
    static constexpr double frameInterval = 1.0 / 60.0;

    explicit ManualClock(vesk::Date start = vesk::Date::fromReference(800'000'000));

    vesk::Date now() const override { return m_wall; }
    double continuous() const override { return m_continuous; }
    double uptime() const override { return m_uptime; }
    Handle after(double seconds, std::function<void()> fn) override;
    Handle frames(std::function<void(double)> fn) override;

    // Moves all three clocks, firing due callbacks and frames in time order.
    void advance(double seconds);
    // Moves the wall clock alone (also backwards), as when the user sets the date; told to `notices`.
    void setWall(vesk::Date date);
    // Tells `notices` that the system's time zone changed (a test sets it first, as with TZ).
    void changeTimeZone();
    // A sleep of the machine: wall and continuous move, uptime does not. Due callbacks fire on wake.
    void suspend(double seconds);

    std::size_t pendingCount() const { return m_timers.size(); }
    std::size_t frameCount() const { return m_frames.size(); }

private:
    struct Key {
        double due;
        std::uint64_t order;
        auto operator<=>(const Key&) const = default;
    };
    void fireDue(double continuousLimit);

    vesk::Date m_wall;
    double m_continuous = 1000;
    double m_uptime = 1000;
    std::uint64_t m_order = 0;
    struct Timer {
        std::function<void()> fn;
        std::shared_ptr<std::function<void()>> cancel; // cleared when it fires, so the handle reads inactive
    };
    std::map<Key, Timer> m_timers;
    std::map<std::uint64_t, std::function<void(double)>> m_frames;
    double m_nextFrame = 0;
};

} // namespace platform::clock
