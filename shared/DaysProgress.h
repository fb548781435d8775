#pragma once

#include "shared/CalendarContext.h"
#include "shared/Date.h"

namespace vesk {

// The figures of the days-left tile for one date.
struct DaysProgress {
    int dayOfMonth = 1;
    int daysInMonth = 30;
    int dayOfYear = 1;
    int daysInYear = 365;

    DaysProgress(Date on, const CalendarContext& calendar);
    DaysProgress(int dayOfMonth, int daysInMonth, int dayOfYear, int daysInYear)
        : dayOfMonth(dayOfMonth), daysInMonth(daysInMonth), dayOfYear(dayOfYear), daysInYear(daysInYear)
    {}

    int monthLeft() const { return daysInMonth - dayOfMonth; } // days left after today
    double yearFraction() const { return static_cast<double>(dayOfYear) / daysInYear; }

    bool operator==(const DaysProgress&) const = default;
};

} // namespace vesk
