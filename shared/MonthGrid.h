#pragma once

#include "shared/CalendarContext.h"
#include "shared/Date.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace vesk {

// The month tile's calendar: rows of seven cells starting on the calendar's first weekday.
struct MonthGrid {
    using Week = std::array<std::optional<Date>, 7>; // an absent date is an empty cell

    Date month;                          // the first instant of the month shown
    std::vector<Week> weeks;             // as many as the month needs, not padded
    std::vector<QString> weekdaySymbols; // very short stand-alone names, from the first weekday on

    explicit MonthGrid(Date containing, const CalendarContext& calendar = CalendarContext::current());

    bool operator==(const MonthGrid&) const = default;
};

} // namespace vesk
