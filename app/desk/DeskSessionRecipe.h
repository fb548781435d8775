#pragma once

#include "shared/Json.h"

#include <QtGlobal>

#include <algorithm>
#include <array>

namespace vesk {

// What a desk session does when it starts.
struct DeskSessionRecipe {
    // The allowed desk-session lengths in minutes, in the order pickers show them.
    static constexpr std::array<qint64, 5> durations{15, 25, 50, 90, 120};

    qint64 minutes = 25;
    bool launchApps = false;
    bool keepAwake = false;

    bool operator==(const DeskSessionRecipe&) const = default;

    static bool allowed(qint64 minutes) { return std::ranges::find(durations, minutes) != durations.end(); }

    // All three keys are required; the minutes are not checked against the durations.
    void toJson(json::Object& obj) const;
    static DeskSessionRecipe fromJson(const json::Object& obj);
};

} // namespace vesk
