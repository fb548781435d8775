#pragma once

#include "shared/Date.h"
#include "shared/Json.h"

#include <QString>

#include <optional>

namespace vesk {

// A running focus period.
struct FocusSession {
    static constexpr double longest = 93600; // 26 hours

    Date start;
    Date end;
    std::optional<QString> deskName; // the desk layout that started it, when one did
    std::optional<bool> keepAwake;

    // Only 15, 25 and 50 minutes are sessions.
    static std::optional<FocusSession> make(int minutes, Date now = Date::now());
    // A session ending more than 0 and at most 26 hours after `now`.
    static std::optional<FocusSession> until(Date end, Date now = Date::now());

    // The start instant counts, the end instant does not.
    bool isActive(Date at) const { return start <= at && at < end; }

    bool operator==(const FocusSession&) const = default;

    void toJson(json::Object& obj) const;
    static FocusSession fromJson(const json::Object& obj);
};

} // namespace vesk
