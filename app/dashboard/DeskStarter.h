#pragma once

#include "app/bar/DesktopBarModule.h"
#include "app/desk/DeskArrangement.h"
#include "shared/Module.h"

#include <QString>

#include <array>
#include <utility>
#include <vector>

namespace vesk {

class DeskEditHistory;
class QuickPanelController;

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

// "Music", "Work", "Minimal".
QString title(DeskStarter starter);
// The symbol of its card.
QString icon(DeskStarter starter);
QString subtitle(DeskStarter starter);
QString detail(DeskStarter starter);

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

// Applies the starter to the live desk as one undo step of `history`: the notch layout (the built-in
// preset of the same id, or the manual layout with the starter's modules), then the starter's desk,
// remembered for the layout now selected. Gives false, changing and recording nothing, while the
// live desk cannot be read.
bool apply(DeskStarter starter, QuickPanelController& panel, DeskEditHistory& history);
} // namespace deskStarters

} // namespace vesk
