#pragma once

#include "shared/NotchPresets.h"

#include <QString>

#include <array>
#include <utility>

namespace vesk {

// The character of a notch layout: what its desk is about.
enum class DeskSceneLead { music, work, laptop };

constexpr auto vesk_raw_names(DeskSceneLead)
{
    return std::array{
        std::pair{DeskSceneLead::music, "music"},
        std::pair{DeskSceneLead::work, "work"},
        std::pair{DeskSceneLead::laptop, "laptop"},
    };
}

namespace deskSceneLeads {
inline constexpr std::array allCases{DeskSceneLead::music, DeskSceneLead::work, DeskSceneLead::laptop};

QString title(DeskSceneLead lead);

// Music without a selected layout; a built-in layout's own lead; otherwise the first module of the
// layout in use that decides (sound and music, power and storage, calendar), music when none does.
DeskSceneLead suggested(const NotchPresets& presets);
} // namespace deskSceneLeads

} // namespace vesk
