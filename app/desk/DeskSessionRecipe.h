#pragma once

#include <array>

namespace vesk {

// What a desk session does when it starts.
struct DeskSessionRecipe {
    // The allowed desk-session lengths in minutes.
    static constexpr std::array durations{15, 25, 50, 90, 120};

    int minutes = 25;
    bool launchApps = false;
    bool keepAwake = false;

    bool operator==(const DeskSessionRecipe&) const = default;
};

} // namespace vesk
