/*
 * Makes clock entries from a clock, a stored snapshot and a calendar, all passed in. A timeline
 * reads each of them once and gives the same look to all its entries, so a changed snapshot shows
 * only when a new timeline is asked for. A placeholder does not read the snapshot at all.
 */
#include "widget/ClockProvider.h"

#include "shared/VeskSnapshot.h"

#include <cmath>

namespace vesk {

ClockProvider::ClockProvider(platform::clock::Clock& clock, std::function<std::optional<QString>()> snapshotFile,
    std::function<CalendarContext()> calendar)
    : m_clock(clock), m_snapshotFile(std::move(snapshotFile)), m_calendar(std::move(calendar))
{}

ClockProvider::ClockProvider(platform::clock::Clock& clock)
    : ClockProvider(
        clock, [] { return VeskSnapshot::file(); }, &CalendarContext::current)
{}

Date ClockProvider::minuteStart(Date now, const CalendarContext& calendar)
{
    const QDateTime utc = now.toQDateTime();
    if (!utc.isValid())
        return now;
    // Minutes are cut in local seconds, as an offset need not be whole minutes. The floor also
    // holds before the epoch: -10 lies 50 into its minute, so the start is -60, not 0.
    const double local = now.unixSeconds() + calendar.timeZone.offsetFromUtc(utc);
    const double intoMinute = local - 60.0 * std::floor(local / 60.0);
    return now.adding(-intoMinute);
}

std::shared_ptr<const ClockEntry> ClockProvider::entryFromSnapshot(Date date) const
{
    const auto snapshot = VeskSnapshot::read(m_snapshotFile());
    if (!snapshot)
        return std::make_shared<const ClockEntry>(date, std::nullopt, std::nullopt);
    return std::make_shared<const ClockEntry>(date, snapshot->appearance, snapshot->finish);
}

platform::widgets::Entry ClockProvider::placeholder(const platform::widgets::TimelineContext&)
{
    return std::make_shared<const ClockEntry>(m_clock.now(), std::nullopt, std::nullopt);
}

void ClockProvider::snapshot(
    const platform::widgets::TimelineContext&, std::function<void(platform::widgets::Entry)> done)
{
    done(entryFromSnapshot(m_clock.now()));
}

void ClockProvider::timeline(
    const platform::widgets::TimelineContext&, std::function<void(platform::widgets::Timeline)> done)
{
    const Date now = m_clock.now();
    const auto look = entryFromSnapshot(now);
    const Date start = minuteStart(now, m_calendar());
    platform::widgets::Timeline timeline;
    timeline.policy = platform::widgets::ReloadPolicy::atEnd();
    // At 10:15:42 the entries run from 10:15:00 to 11:15:00, both included.
    for (int i = 0; i < entryCount; ++i)
        timeline.entries.push_back(
            std::make_shared<const ClockEntry>(start.adding(60.0 * i), look->appearance, look->finish));
    done(std::move(timeline));
}

} // namespace vesk
