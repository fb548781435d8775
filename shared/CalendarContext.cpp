/*
 * Turns instants into local times and days of one time zone, and days back into instants, with
 * Date as the zone-free form.
 */
#include "shared/CalendarContext.h"

namespace vesk {

CalendarContext CalendarContext::current()
{
    return with(QTimeZone::systemTimeZone(), QLocale());
}

CalendarContext CalendarContext::with(const QTimeZone& zone, const QLocale& locale)
{
    return CalendarContext{zone, locale, locale.firstDayOfWeek()};
}

QDateTime CalendarContext::local(Date date) const
{
    return date.toQDateTime().toTimeZone(timeZone);
}

QDate CalendarContext::day(Date date) const
{
    return local(date).date();
}

Date CalendarContext::startOfDay(const QDate& day) const
{
    // Where a clock change skips midnight, this is the first moment of the day that exists.
    return Date::fromQDateTime(day.startOfDay(timeZone));
}

Date CalendarContext::date(const QDate& day, const QTime& time) const
{
    return Date::fromQDateTime(QDateTime(day, time, timeZone));
}

} // namespace vesk
