#pragma once

#include "platform/clock/Clock.h"
#include "shared/Date.h"

#include <functional>
#include <optional>

namespace vesk {

// A view's timeline: one clock callback armed for the next entry after now, never a polling timer.
// At each entry `update` runs with that entry as now (the wall clock's now when it was set since);
// the next entry is then computed from the clock's now again.
class TileTimeline {
public:
    using NextEntry = std::function<std::optional<Date>(Date now)>;

    TileTimeline(platform::clock::Clock& clock, NextEntry next, std::function<void(Date now)> update);
    ~TileTimeline();
    TileTimeline(const TileTimeline&) = delete;
    TileTimeline& operator=(const TileTimeline&) = delete;

    // Forgets the armed entry and arms the next one after now (after the entries changed).
    void rearm();

    // The start of the minute after `now` on the wall clock.
    static Date nextMinute(Date now);

private:
    void arm();

    platform::clock::Clock& m_clock;
    NextEntry m_next;
    std::function<void(Date)> m_update;
    platform::clock::Handle m_handle;
};

} // namespace vesk
