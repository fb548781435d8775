#include "app/panel/TileTimeline.h"

#include <cmath>

namespace vesk {

TileTimeline::TileTimeline(platform::clock::Clock& clock, NextEntry next, std::function<void(Date)> update)
    : m_clock(clock), m_next(std::move(next)), m_update(std::move(update))
{
    arm();
}

TileTimeline::~TileTimeline()
{
    m_handle.cancel();
}

void TileTimeline::rearm()
{
    m_handle.cancel();
    arm();
}

void TileTimeline::arm()
{
    const Date now = m_clock.now();
    const std::optional<Date> entry = m_next(now);
    if (!entry)
        return;
    m_handle = m_clock.after(std::max(0.0, entry->since(now)), [this, entry = *entry] {
        // The callback counts elapsed time; when the wall clock was set meanwhile the entry is stale.
        const Date wall = m_clock.now();
        m_update(std::abs(wall.since(entry)) > 1 ? wall : entry);
        arm();
    });
}

Date TileTimeline::nextMinute(Date now)
{
    // The reference date starts a minute, and every zone in use is offset by whole minutes.
    return Date::fromReference((std::floor(now.secondsSinceReference / 60) + 1) * 60);
}

} // namespace vesk
