/*
 * Keeps focused seconds and completed rounds per calendar day. credit() splits a span at day
 * boundaries and complete() counts a round; both find or create the day through entry() and then
 * let trim() drop what is too old, in the future or invalid. Days are keyed by their start in the
 * given calendar, so the time zone decides where an entry goes.
 */
#include "app/focus/FocusJournal.h"

#include "shared/FocusSession.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace vesk {

namespace {

// The start of `day` as a date, none where the calendar cannot give one.
std::optional<Date> startOf(const QDate& day, const CalendarContext& calendar)
{
    if (!day.isValid())
        return std::nullopt;
    // Where a clock change skips midnight, Qt gives the first moment that exists on that day.
    const QDateTime start = day.startOfDay(calendar.timeZone);
    if (!start.isValid())
        return std::nullopt;
    return Date::fromQDateTime(start);
}

} // namespace

void FocusDay::toJson(json::Object& obj) const
{
    json::put(obj, "day", day);
    json::put(obj, "seconds", seconds);
    json::put(obj, "completed", completed);
}

FocusDay FocusDay::fromJson(const json::Object& obj)
{
    return FocusDay{
        json::req<Date>(obj, "day"), json::req<double>(obj, "seconds"), json::req<std::int64_t>(obj, "completed")};
}

FocusDay& FocusJournal::entry(Date dayStart)
{
    // The returned reference lasts only until days next grows or is replaced, so callers finish
    // with it before another entry() or trim().
    const auto found = std::find_if(days.begin(), days.end(), [&](const FocusDay& d) { return d.day == dayStart; });
    if (found != days.end())
        return *found;
    days.push_back(FocusDay{dayStart, 0, 0});
    return days.back();
}

void FocusJournal::credit(Date from, Date to, const CalendarContext& calendar)
{
    const double span = to.since(from);
    // Written as a negated test so that NaN is refused too, along with empty, backward and
    // overlong spans.
    if (!(span > 0 && span <= FocusSession::longest))
        return;
    Date cursor = from;
    while (cursor < to) {
        // A span from 23:50 to 00:15 adds 600 seconds to the first day and 900 to the next. The
        // check that next lies after the cursor guarantees that each pass moves forward, so the
        // loop ends.
        const QDate day = calendar.day(cursor);
        const auto dayStart = startOf(day, calendar);
        const auto next = startOf(day.addDays(1), calendar);
        if (!dayStart || !next || !(*next > cursor))
            break;
        const Date pieceEnd = std::min(to, *next);
        FocusDay& d = entry(*dayStart);
        d.seconds = std::min(d.seconds + pieceEnd.since(cursor), FocusDay::mostSeconds);
        cursor = pieceEnd;
    }
    trim(to, calendar);
}

void FocusJournal::complete(Date at, const CalendarContext& calendar)
{
    if (const auto dayStart = startOf(calendar.day(at), calendar)) {
        FocusDay& d = entry(*dayStart);
        d.completed = std::min(d.completed + 1, FocusDay::mostCompleted);
    }
    trim(at, calendar);
}

void FocusJournal::trim(Date at, const CalendarContext& calendar)
{
    const QDate day = calendar.day(at);
    const auto today = startOf(day, calendar);
    if (!today)
        return;
    const Date first = startOf(day.addDays(-(keptDays - 1)), calendar).value_or(*today);
    std::vector<FocusDay> kept;
    for (const FocusDay& d : days) {
        if (d.day >= first && d.day <= *today && std::isfinite(d.seconds) && d.seconds >= 0 && d.completed >= 0)
            kept.push_back(d);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const FocusDay& a, const FocusDay& b) { return a.day < b.day; });
    if (kept.size() > std::size_t(keptDays))
        kept.erase(kept.begin(), kept.end() - keptDays);
    days = std::move(kept);
}

FocusDay FocusJournal::today(Date at, const CalendarContext& calendar) const
{
    const QDate day = calendar.day(at);
    for (const FocusDay& d : days) {
        // Comparing calendar days instead of exact starts still finds an entry whose stored start
        // is not this calendar's midnight.
        if (calendar.day(d.day) == day)
            return d;
    }
    return FocusDay{startOf(day, calendar).value_or(at), 0, 0};
}

void FocusJournal::toJson(json::Object& obj) const
{
    json::put(obj, "days", days);
}

FocusJournal FocusJournal::fromJson(const json::Object& obj)
{
    return FocusJournal{json::req<std::vector<FocusDay>>(obj, "days")};
}

} // namespace vesk
