#pragma once

#include "platform/clock/Clock.h"
#include "platform/widgets/Timeline.h"
#include "shared/CalendarContext.h"
#include "widget/ClockEntry.h"

#include <QString>

#include <functional>
#include <optional>

namespace vesk {

// The clock widget's timeline: an hour of entries a minute apart from the current minute's start,
// each in the look the snapshot stores. Answers at once on the calling thread.
class ClockProvider final : public platform::widgets::TimelineProvider {
public:
    static constexpr int entryCount = 61;

    // `snapshotFile` gives where the snapshot lies (none: no snapshot), `calendar` the user's zone.
    ClockProvider(platform::clock::Clock& clock, std::function<std::optional<QString>()> snapshotFile,
        std::function<CalendarContext()> calendar);
    explicit ClockProvider(platform::clock::Clock& clock);

    platform::widgets::Entry placeholder(const platform::widgets::TimelineContext& context) override;
    void snapshot(
        const platform::widgets::TimelineContext& context, std::function<void(platform::widgets::Entry)> done) override;
    void timeline(const platform::widgets::TimelineContext& context,
        std::function<void(platform::widgets::Timeline)> done) override;

    // The start of the local minute that holds `now`: seconds and fractions cut off in the zone's
    // own time, whatever its offset.
    static Date minuteStart(Date now, const CalendarContext& calendar);

private:
    std::shared_ptr<const ClockEntry> entryFromSnapshot(Date date) const;

    platform::clock::Clock& m_clock;
    std::function<std::optional<QString>()> m_snapshotFile;
    std::function<CalendarContext()> m_calendar;
};

} // namespace vesk
