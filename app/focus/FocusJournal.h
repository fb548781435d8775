#pragma once

#include "shared/CalendarContext.h"
#include "shared/Date.h"
#include "shared/Json.h"

#include <cstdint>
#include <vector>

namespace vesk {

// One calendar day of focused time and finished rounds.
struct FocusDay {
    static constexpr double mostSeconds = 90000;
    static constexpr std::int64_t mostCompleted = 1000;

    Date day; // the start of the day in the user's calendar
    double seconds = 0;
    std::int64_t completed = 0;

    bool operator==(const FocusDay&) const = default;

    void toJson(json::Object& obj) const;
    static FocusDay fromJson(const json::Object& obj);
};

// The last seven days of focus, oldest first. Days start and advance by the calendar, so a day may
// last 23 or 25 hours.
struct FocusJournal {
    static constexpr int keptDays = 7;

    std::vector<FocusDay> days;

    // Adds the time from `from` to `to` to the days it falls on, split at each start of day.
    // Nothing at all, not even a trim, unless the span is more than 0 and at most 26 hours.
    void credit(Date from, Date to, const CalendarContext& calendar);
    // Counts one finished round on the day of `at`.
    void complete(Date at, const CalendarContext& calendar);
    // Keeps the days from six days before the day of `at` through that day whose figures are sound.
    void trim(Date at, const CalendarContext& calendar);
    // The entry of the day of `at`, or an empty day for it that is not added.
    FocusDay today(Date at, const CalendarContext& calendar) const;

    bool operator==(const FocusJournal&) const = default;

    void toJson(json::Object& obj) const;
    static FocusJournal fromJson(const json::Object& obj);

private:
    FocusDay& entry(Date dayStart);
};

} // namespace vesk
