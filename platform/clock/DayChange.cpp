/*
 * Turns midnight and clock notices into one signal. A single wait runs to the start of the next
 * calendar day, and a changed date or zone replaces it through fire().
 */
#include "platform/clock/DayChange.h"

#include "platform/clock/ClockNotices.h"

#include <QPointer>

#include <algorithm>

namespace platform::clock {

DayChange::DayChange(Clock& clock, std::function<vesk::CalendarContext()> calendar, QObject* parent)
    : QObject(parent), m_clock(clock), m_calendar(std::move(calendar))
{
    connect(&clock.notices(), &ClockNotices::wallClockChanged, this, &DayChange::fire);
    connect(&clock.notices(), &ClockNotices::timeZoneChanged, this, &DayChange::fire);
    arm();
}

DayChange::~DayChange()
{
    m_wait.cancel();
}

void DayChange::arm()
{
    m_wait.cancel();
    const vesk::CalendarContext calendar = m_calendar();
    const vesk::Date now = m_clock.now();
    // The target is the day after today, so late on the 14th it is the 15th.
    m_day = calendar.day(now).addDays(1);
    const QDateTime midnight = m_day.startOfDay(calendar.timeZone);
    // Without a valid start of day no wait runs until a notice calls fire().
    if (!midnight.isValid())
        return;
    QPointer self(this);
    m_wait = m_clock.after(std::max(0.0, vesk::Date::fromQDateTime(midnight).since(now)), [self] {
        if (!self)
            return;
        const vesk::CalendarContext calendar = self->m_calendar();
        // The wall clock can lag the one the wait ran on (set back meanwhile): wait again.
        if (calendar.day(self->m_clock.now()) < self->m_day)
            self->arm();
        else
            self->fire();
    });
}

void DayChange::fire()
{
    // The next wait stands before slots run.
    arm();
    emit dayChanged();
}

} // namespace platform::clock
