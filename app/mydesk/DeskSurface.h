#pragma once

#include <QString>

#include <array>
#include <utility>

namespace vesk {

// The desk items the My Desk editor can inspect: the notch, the desktop player, the Desktop Bar and
// the desk pet.
enum class DeskSurface { notch, music, bar, pet };

constexpr auto vesk_raw_names(DeskSurface)
{
    return std::array{
        std::pair{DeskSurface::notch, "notch"},
        std::pair{DeskSurface::music, "music"},
        std::pair{DeskSurface::bar, "bar"},
        std::pair{DeskSurface::pet, "pet"},
    };
}

} // namespace vesk

namespace vesk::deskSurfaces {

inline constexpr std::array allCases{DeskSurface::notch, DeskSurface::music, DeskSurface::bar, DeskSurface::pet};

QString title(DeskSurface surface);
// The symbol name.
QString icon(DeskSurface surface);

} // namespace vesk::deskSurfaces
