#pragma once

#include "platform/screens/Screen.h"

#include <QString>

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace vesk {

// Which screen the notch follows.
enum class PanelDisplay { active, builtIn, primary };

constexpr auto vesk_raw_names(PanelDisplay)
{
    return std::array{std::pair{PanelDisplay::active, "active"}, std::pair{PanelDisplay::builtIn, "builtIn"},
        std::pair{PanelDisplay::primary, "primary"}};
}

namespace panelDisplay {

inline constexpr std::array all{PanelDisplay::active, PanelDisplay::builtIn, PanelDisplay::primary};

QString title(PanelDisplay display);
// The screen a display setting pins the notch to, from the screens in the system's order: none for
// active (the notch follows the occasion's screen) and for an empty list.
std::optional<platform::screens::Screen> pinnedScreen(
    PanelDisplay display, const std::vector<platform::screens::Screen>& screens);

} // namespace panelDisplay

} // namespace vesk
