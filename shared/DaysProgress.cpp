#include "shared/DaysProgress.h"

namespace vesk {

DaysProgress::DaysProgress(Date on, const CalendarContext& calendar)
{
    const QDate day = calendar.day(on);
    if (!day.isValid())
        return; // the calendar cannot answer: day 1 of a 30-day month and a 365-day year
    dayOfMonth = day.day();
    daysInMonth = day.daysInMonth();
    dayOfYear = day.dayOfYear();
    daysInYear = day.daysInYear();
}

} // namespace vesk
