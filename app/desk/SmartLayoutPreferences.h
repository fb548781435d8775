#pragma once

#include "shared/Json.h"

#include <QString>

#include <optional>

namespace vesk {

// The rules of automatic layouts: whether they are on, and the layout each condition picks.
struct SmartLayoutPreferences {
    // The longest layout id a rule keeps, in characters as the user sees them.
    static constexpr int maximumLayoutLength = 128;

    bool enabled = false;
    std::optional<QString> focus;
    std::optional<QString> externalDisplay;
    std::optional<QString> battery;

    bool operator==(const SmartLayoutPreferences&) const = default;

    void toJson(json::Object& obj) const;
    // A rule that is not a text of 1 to 128 characters reads as unset; only a non-Boolean
    // "enabled" fails the record.
    static SmartLayoutPreferences fromJson(const json::Object& obj);
};

} // namespace vesk
