#pragma once

#include "shared/Date.h"

#include <functional>
#include <memory>

namespace platform::clock {

class ClockNotices;

// A scheduled callback. Cancelling (or dropping every copy of the handle owner's intent) stops it;
// cancelling twice or after it fired does nothing.
class Handle {
public:
    Handle() = default;
    explicit Handle(std::shared_ptr<std::function<void()>> cancel) : m_cancel(std::move(cancel)) {}

    void cancel()
    {
        if (m_cancel && *m_cancel) {
            auto fn = std::move(*m_cancel);
            *m_cancel = nullptr;
            fn();
        }
    }
    bool active() const { return m_cancel && *m_cancel; }

private:
    std::shared_ptr<std::function<void()>> m_cancel;
};

class Clock {
public:
    Clock();
    virtual ~Clock();

    virtual vesk::Date now() const = 0;    // wall date
    virtual double continuous() const = 0; // seconds, counts time suspended
    virtual double uptime() const = 0;     // seconds, stops while suspended

    // Calls `fn` on the main thread once `seconds` of continuous time have passed.
    virtual Handle after(double seconds, std::function<void()> fn) = 0;
    // Calls `fn` with the uptime at every display frame until cancelled.
    virtual Handle frames(std::function<void(double)> fn) = 0;

    // Seconds from `earlier` to now on the wall clock; a clock set back counts as elapsed.
    double wallSince(vesk::Date earlier) const;

    // The wall clock set and the time zone changed; a clock that hears of neither never tells.
    virtual ClockNotices& notices();

private:
    std::unique_ptr<ClockNotices> m_notices;
};

} // namespace platform::clock
