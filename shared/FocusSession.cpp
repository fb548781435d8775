/*
 * Builds focus periods from a fixed length or an end time, and maps them to and from JSON.
 */
#include "shared/FocusSession.h"

namespace vesk {

std::optional<FocusSession> FocusSession::make(int minutes, Date now)
{
    if (minutes != 15 && minutes != 25 && minutes != 50)
        return std::nullopt;
    // 25 minutes puts the end 1500 seconds after now.
    return FocusSession{now, now.adding(minutes * 60.0), std::nullopt, std::nullopt};
}

std::optional<FocusSession> FocusSession::until(Date end, Date now)
{
    const double length = end.since(now);
    // Written as a negated range so that a length that is not a number, which fails both
    // comparisons, is refused too.
    if (!(length > 0 && length <= longest))
        return std::nullopt;
    return FocusSession{now, end, std::nullopt, std::nullopt};
}

void FocusSession::toJson(json::Object& obj) const
{
    json::put(obj, "start", start);
    json::put(obj, "end", end);
    json::put(obj, "deskName", deskName);
    json::put(obj, "keepAwake", keepAwake);
}

FocusSession FocusSession::fromJson(const json::Object& obj)
{
    return FocusSession{json::req<Date>(obj, "start"), json::req<Date>(obj, "end"), json::opt<QString>(obj, "deskName"),
        json::opt<bool>(obj, "keepAwake")};
}

} // namespace vesk
