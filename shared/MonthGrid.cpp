/*
 * Lays out the month around a given instant: day starts come from the calendar context, blanks pad
 * both ends to whole weeks, and the weekday names are rotated to match the columns.
 */
#include "shared/MonthGrid.h"

namespace vesk {

MonthGrid::MonthGrid(Date containing, const CalendarContext& calendar)
{
    const QDate day = calendar.day(containing);
    const QDate first(day.year(), day.month(), 1);
    month = calendar.startOfDay(first);

    // The difference of weekdays mod 7 does not depend on where the numbering starts.
    const int leading = (first.dayOfWeek() - static_cast<int>(calendar.firstWeekday) + 7) % 7;
    // With weeks from Sunday (7), a month starting on Wednesday (3) gives (3 - 7 + 7) % 7 = 3
    // blanks.
    std::vector<std::optional<Date>> cells(static_cast<std::size_t>(leading));
    for (int offset = 0; offset < first.daysInMonth(); ++offset)
        cells.emplace_back(calendar.startOfDay(first.addDays(offset)));
    // Whole weeks keep the seven-cell copy below within bounds.
    while (cells.size() % 7 != 0)
        cells.emplace_back();
    for (std::size_t i = 0; i < cells.size(); i += 7) {
        Week week;
        std::copy(cells.begin() + static_cast<std::ptrdiff_t>(i), cells.begin() + static_cast<std::ptrdiff_t>(i + 7),
            week.begin());
        weeks.push_back(week);
    }

    for (int i = 0; i < 7; ++i) {
        // From Sunday, i = 0 gives 7 and i = 1 wraps to 1.
        const int weekday = (static_cast<int>(calendar.firstWeekday) - 1 + i) % 7 + 1; // Monday 1 … Sunday 7
        weekdaySymbols.push_back(calendar.locale.standaloneDayName(weekday, QLocale::NarrowFormat));
    }
}

} // namespace vesk
