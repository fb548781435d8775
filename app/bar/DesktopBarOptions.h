#pragma once

#include <QString>

#include <array>
#include <utility>

namespace vesk {

// Where the bar lives: on the desktop below ordinary windows, or floating above them.
enum class DesktopBarMode { desktop, dock };
// The direction of the row of tiles.
enum class DesktopBarOrientation { horizontal, vertical };
// How the bar is aligned on its screen; free stands where the stored anchor says.
enum class DesktopBarPlacement { left, center, right, free };
// Which screen carries the bar.
enum class DesktopBarDisplay { notch, builtIn, primary };

constexpr auto vesk_raw_names(DesktopBarMode)
{
    return std::array{std::pair{DesktopBarMode::desktop, "desktop"}, std::pair{DesktopBarMode::dock, "dock"}};
}

constexpr auto vesk_raw_names(DesktopBarOrientation)
{
    return std::array{std::pair{DesktopBarOrientation::horizontal, "horizontal"},
        std::pair{DesktopBarOrientation::vertical, "vertical"}};
}

constexpr auto vesk_raw_names(DesktopBarPlacement)
{
    return std::array{std::pair{DesktopBarPlacement::left, "left"}, std::pair{DesktopBarPlacement::center, "center"},
        std::pair{DesktopBarPlacement::right, "right"}, std::pair{DesktopBarPlacement::free, "free"}};
}

constexpr auto vesk_raw_names(DesktopBarDisplay)
{
    return std::array{std::pair{DesktopBarDisplay::notch, "notch"}, std::pair{DesktopBarDisplay::builtIn, "builtIn"},
        std::pair{DesktopBarDisplay::primary, "primary"}};
}

namespace desktopBar {

inline constexpr std::array modes{DesktopBarMode::desktop, DesktopBarMode::dock};
inline constexpr std::array orientations{DesktopBarOrientation::horizontal, DesktopBarOrientation::vertical};
inline constexpr std::array placements{
    DesktopBarPlacement::left, DesktopBarPlacement::center, DesktopBarPlacement::right, DesktopBarPlacement::free};
inline constexpr std::array displays{DesktopBarDisplay::notch, DesktopBarDisplay::builtIn, DesktopBarDisplay::primary};

QString title(DesktopBarMode mode);
QString title(DesktopBarOrientation orientation);
QString title(DesktopBarPlacement placement);
QString title(DesktopBarDisplay display);

} // namespace desktopBar

} // namespace vesk
