#pragma once

#include "app/focus/FocusJournal.h"
#include "app/focus/FocusProgress.h"
#include "shared/Json.h"

#include <optional>

namespace vesk {

// Plan, progress and journal, stored together as one record.
struct FocusCycleSaved {
    FocusPlan plan;
    std::optional<FocusProgress> progress; // absent while idle, and then left out of the record
    FocusJournal journal;

    bool operator==(const FocusCycleSaved&) const = default;

    void toJson(json::Object& obj) const
    {
        json::put(obj, "plan", plan);
        json::put(obj, "progress", progress);
        json::put(obj, "journal", journal);
    }
    static FocusCycleSaved fromJson(const json::Object& obj)
    {
        return FocusCycleSaved{json::req<FocusPlan>(obj, "plan"), json::opt<FocusProgress>(obj, "progress"),
            json::req<FocusJournal>(obj, "journal")};
    }
};

} // namespace vesk
