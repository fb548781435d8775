#pragma once

#include "shared/Geometry.h"

#include <QString>

#include <array>
#include <utility>

namespace vesk {

// The desktop player's layouts; sizes in points before scaling.
enum class DesktopMusicLayout { vertical, horizontal, sleeve };

constexpr auto vesk_raw_names(DesktopMusicLayout)
{
    return std::array{
        std::pair{DesktopMusicLayout::vertical, "vertical"},
        std::pair{DesktopMusicLayout::horizontal, "horizontal"},
        std::pair{DesktopMusicLayout::sleeve, "sleeve"},
    };
}

namespace desktopMusicLayouts {
inline constexpr std::array allCases{
    DesktopMusicLayout::vertical, DesktopMusicLayout::horizontal, DesktopMusicLayout::sleeve};
// The order in which layout pickers offer them.
inline constexpr std::array presentations{
    DesktopMusicLayout::horizontal, DesktopMusicLayout::sleeve, DesktopMusicLayout::vertical};
} // namespace desktopMusicLayouts

QString title(DesktopMusicLayout layout);
Size size(DesktopMusicLayout layout);
QString detail(DesktopMusicLayout layout);

// The corners the player's window can be moved to; the raw value is the title. Not stored.
enum class DesktopMusicCorner { topLeft, topRight, bottomLeft, bottomRight };

constexpr auto vesk_raw_names(DesktopMusicCorner)
{
    return std::array{
        std::pair{DesktopMusicCorner::topLeft, "Top Left"},
        std::pair{DesktopMusicCorner::topRight, "Top Right"},
        std::pair{DesktopMusicCorner::bottomLeft, "Bottom Left"},
        std::pair{DesktopMusicCorner::bottomRight, "Bottom Right"},
    };
}

} // namespace vesk
