/*
 * Answers what the Library needs to know about an item: how it is presented, where it can go and
 * where it is now. Titles and symbols come from the switches here or, for the items without a
 * case, from the panel module with the same raw value. destinations() is the table of what is
 * possible; isActive() checks it first and then asks the panel, the bar, the pet or the player,
 * and activeDestinations() runs that test over the item's whole list.
 */
#include "app/mydesk/DeskLibraryItem.h"

#include "app/bar/DesktopBarController.h"
#include "app/desktop-music/DesktopMusicController.h"
#include "app/notch/NotchLayouts.h"
#include "app/notch/QuickPanelController.h"
#include "app/pet/DeskCompanion.h"

#include <algorithm>

namespace vesk::deskLibrary {

using D = DeskAddDestination;
using I = DeskLibraryItem;

QString title(DeskLibraryItem item)
{
    switch (item) {
    case I::notch:
        return QStringLiteral("Notch");
    case I::bar:
        return QStringLiteral("Desktop Bar");
    case I::pet:
        return QStringLiteral("Desk Pet");
    case I::clock:
        return QStringLiteral("Clock");
    case I::widgets:
        return QStringLiteral("Desktop Widgets");
    default:
        break;
    }
    // The remaining items borrow the panel's own title, so both places read alike; an item without
    // a module gets an empty string.
    const auto stands = module(item);
    return stands ? panelTitle(*stands) : QString();
}

QString icon(DeskLibraryItem item)
{
    switch (item) {
    case I::notch:
        return QStringLiteral("macbook");
    case I::bar:
        return QStringLiteral("dock.rectangle");
    case I::pet:
        return QStringLiteral("pawprint");
    case I::clock:
        return QStringLiteral("clock");
    case I::widgets:
        return QStringLiteral("square.grid.2x2");
    default:
        break;
    }
    // The qualified call names the overload for modules, not this function.
    const auto stands = module(item);
    return stands ? vesk::icon(*stands) : QString();
}

// The switch has no default, so a compiler with switch warnings on can point out a new item that
// has no text yet.
QString copy(DeskLibraryItem item)
{
    switch (item) {
    case I::music:
        return QStringLiteral("Your music, within reach. Choose a player that feels like you.");
    case I::notch:
        return QStringLiteral("A quiet home for the controls you reach for most.");
    case I::bar:
        return QStringLiteral("Music, apps and useful controls in one movable bar.");
    case I::pet:
        return QStringLiteral("A little company for your working day.");
    case I::audio:
        return QStringLiteral("Control your computer\u2019s sound output.");
    case I::power:
        return QStringLiteral("Keep an eye on battery and charging.");
    case I::calendar:
        return QStringLiteral("See what\u2019s next in your day.");
    case I::clock:
        return QStringLiteral("Keep the time close, without the clutter.");
    case I::cpu:
    case I::gpu:
        return QStringLiteral("Real activity readings from your computer.");
    case I::network:
        return QStringLiteral("Your connection and current network activity.");
    case I::storage:
        return QStringLiteral("See how much room is left on your computer.");
    case I::widgets:
        return QStringLiteral("Add Tallowmere\u2019s widgets from its widget host.");
    }
    return {};
}

std::optional<Module> module(DeskLibraryItem item)
{
    // The link is made by text: audio finds the module whose raw value is "audio". Renaming one
    // side breaks it without a compile error.
    return fromRaw<Module>(rawValue(item));
}

// Spelled out because the names differ: audio maps to sound. An item that yields nothing here
// can't be active on the bar, apart from the bar item itself.
std::optional<DesktopBarModule> barModule(DeskLibraryItem item)
{
    switch (item) {
    case I::music:
        return DesktopBarModule::music;
    case I::audio:
        return DesktopBarModule::sound;
    case I::power:
        return DesktopBarModule::power;
    case I::clock:
        return DesktopBarModule::clock;
    default:
        return std::nullopt;
    }
}

// A place left out here can't be reported active, since isActive() consults this list before it
// asks an owner.
std::vector<DeskAddDestination> destinations(DeskLibraryItem item)
{
    switch (item) {
    case I::music:
        return {D::desktop, D::notch, D::bar, D::widgets};
    case I::notch:
        return {D::notch};
    case I::bar:
        return {D::bar};
    case I::pet:
        return {D::pet};
    case I::audio:
    case I::power:
        return {D::notch, D::bar, D::widgets};
    case I::clock:
        return {D::bar, D::widgets};
    case I::calendar:
    case I::cpu:
    case I::gpu:
    case I::network:
    case I::storage:
        return {D::notch, D::widgets};
    case I::widgets:
        return {D::widgets};
    }
    return {D::widgets};
}

bool isActive(DeskLibraryItem item, DeskAddDestination destination, const QuickPanelController& panel,
    const DesktopMusicController& player)
{
    // A place the item can't go is answered with false at once, such as the clock at the notch.
    const auto places = destinations(item);
    if (std::find(places.begin(), places.end(), destination) == places.end())
        return false;
    switch (destination) {
    case D::desktop:
        return item == I::music && player.enabled();
    case D::notch: {
        // While the tab is hidden nothing counts as being on the notch, even modules that are
        // still in its layout.
        if (!panel.showsNotchTab())
            return false;
        if (item == I::notch)
            return true;
        const auto stands = module(item);
        if (!stands)
            return false;
        // Kept in a local so that begin and end belong to one container.
        const auto modules = panel.layouts().layout().modules();
        return std::find(modules.begin(), modules.end(), *stands) != modules.end();
    }
    case D::bar: {
        const DesktopBarController& bar = panel.desktopBar();
        // Same order as for the notch: a disabled bar holds nothing, the bar item needs only an
        // enabled bar, and the others must be among its modules.
        if (!bar.enabled())
            return false;
        if (item == I::bar)
            return true;
        const auto stands = barModule(item);
        if (!stands)
            return false;
        const auto& modules = bar.modules();
        return std::find(modules.begin(), modules.end(), *stands) != modules.end();
    }
    case D::pet:
        return item == I::pet && panel.pet().enabled();
    case D::widgets:
        // No owner is asked about widgets, so the widgets item, which has no other destination, is
        // never active.
        return false;
    }
    return false;
}

std::vector<DeskAddDestination> activeDestinations(
    DeskLibraryItem item, const QuickPanelController& panel, const DesktopMusicController& player)
{
    std::vector<DeskAddDestination> active;
    // Music on the desktop and the bar but not the notch gives desktop, then bar.
    for (const DeskAddDestination destination : destinations(item))
        if (isActive(item, destination, panel, player))
            active.push_back(destination);
    return active;
}

} // namespace vesk::deskLibrary
