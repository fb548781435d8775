#pragma once

#include "shared/Date.h"
#include "shared/FocusSession.h"
#include "shared/Json.h"

#include <optional>

namespace vesk {

// Makes sure each finished focus session is celebrated at most once, across restarts.
struct PetFocusReceipt {
    static constexpr double lateness = 120; // seconds after the end that still celebrate

    std::optional<Date> lastEnd;

    bool operator==(const PetFocusReceipt&) const = default;

    // True when the session's end is to be celebrated now; a session noticed late is consumed
    // without one.
    bool consumeCompletion(const FocusSession& session, Date at)
    {
        if (at < session.end)
            return false;
        if (lastEnd == session.end)
            return false;
        lastEnd = session.end;
        return at.since(session.end) <= lateness;
    }

    void toJson(json::Object& obj) const { json::put(obj, "lastEnd", lastEnd); }
    static PetFocusReceipt fromJson(const json::Object& obj) { return {json::opt<Date>(obj, "lastEnd")}; }
};

} // namespace vesk
