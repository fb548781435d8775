#pragma once

#include "app/bar/DesktopBarModule.h"
#include "app/mydesk/DeskAddDestination.h"
#include "shared/Module.h"

#include <QString>

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace vesk {

class DesktopMusicController;
class QuickPanelController;

// What the Library offers to put on the desk. Whether an item is on the desk is never stored: it is
// read from the owners each time it is asked.
enum class DeskLibraryItem {
    music,
    notch,
    bar,
    pet,
    audio,
    power,
    calendar,
    clock,
    cpu,
    gpu,
    network,
    storage,
    widgets
};

constexpr auto vesk_raw_names(DeskLibraryItem)
{
    return std::array{
        std::pair{DeskLibraryItem::music, "music"},
        std::pair{DeskLibraryItem::notch, "notch"},
        std::pair{DeskLibraryItem::bar, "bar"},
        std::pair{DeskLibraryItem::pet, "pet"},
        std::pair{DeskLibraryItem::audio, "audio"},
        std::pair{DeskLibraryItem::power, "power"},
        std::pair{DeskLibraryItem::calendar, "calendar"},
        std::pair{DeskLibraryItem::clock, "clock"},
        std::pair{DeskLibraryItem::cpu, "cpu"},
        std::pair{DeskLibraryItem::gpu, "gpu"},
        std::pair{DeskLibraryItem::network, "network"},
        std::pair{DeskLibraryItem::storage, "storage"},
        std::pair{DeskLibraryItem::widgets, "widgets"},
    };
}

} // namespace vesk

namespace vesk::deskLibrary {

inline constexpr std::array allCases{DeskLibraryItem::music, DeskLibraryItem::notch, DeskLibraryItem::bar,
    DeskLibraryItem::pet, DeskLibraryItem::audio, DeskLibraryItem::power, DeskLibraryItem::calendar,
    DeskLibraryItem::clock, DeskLibraryItem::cpu, DeskLibraryItem::gpu, DeskLibraryItem::network,
    DeskLibraryItem::storage, DeskLibraryItem::widgets};

QString title(DeskLibraryItem item);
// The symbol name.
QString icon(DeskLibraryItem item);
// The one-line description.
QString copy(DeskLibraryItem item);
// The notch panel's module the item stands for: the module of the same raw value.
std::optional<Module> module(DeskLibraryItem item);
std::optional<DesktopBarModule> barModule(DeskLibraryItem item);
// Where the item can go, in the order the add sheet offers them; never empty.
std::vector<DeskAddDestination> destinations(DeskLibraryItem item);

// Whether the item is on the desk at `destination` now, from the owners' state alone. Main thread.
bool isActive(DeskLibraryItem item, DeskAddDestination destination, const QuickPanelController& panel,
    const DesktopMusicController& player);
// The item's destinations at which it is active, in their order.
std::vector<DeskAddDestination> activeDestinations(
    DeskLibraryItem item, const QuickPanelController& panel, const DesktopMusicController& player);

} // namespace vesk::deskLibrary
