#pragma once

#include "app/bar/DesktopBarModule.h"
#include "app/desk/DeskArrangement.h"
#include "shared/Module.h"

#include <array>
#include <utility>
#include <vector>

namespace vesk {

// The ready-made desks a new desk can start from.
enum class DeskStarter { music, work, minimal };

constexpr auto vesk_raw_names(DeskStarter)
{
    return std::array{
        std::pair{DeskStarter::music, "music"},
        std::pair{DeskStarter::work, "work"},
        std::pair{DeskStarter::minimal, "minimal"},
    };
}

namespace deskStarters {
inline constexpr std::array allCases{DeskStarter::music, DeskStarter::work, DeskStarter::minimal};

// The notch modules, in order.
std::vector<Module> modules(DeskStarter starter);
// The four overview dials, in slot order.
std::vector<Module> dials(DeskStarter starter);
bool showsNotch(DeskStarter starter);
std::vector<DesktopBarModule> barModules(DeskStarter starter);

// The starter's desk made from `base`: the player (on only for music) vertical at scale 1, the
// notch shown or hidden, the starter's dials, the Desktop Bar on the desktop at scale 1 and
// horizontal with the starter's modules, no dashboard placement; everything else of `base` kept.
DeskArrangement arrangement(DeskStarter starter, const DeskArrangement& base);
} // namespace deskStarters

} // namespace vesk
