/*
 * Gives the wording, symbol and editable surface for each place an item can be added to. The
 * functions hold no state, and their switches have no default, so a compiler that warns of
 * unhandled enumerators points at each one when a destination is added.
 */
#include "app/mydesk/DeskAddDestination.h"

namespace vesk::deskDestinations {

QString title(DeskAddDestination destination)
{
    switch (destination) {
    case DeskAddDestination::desktop:
        return QStringLiteral("Desktop player");
    case DeskAddDestination::notch:
        return QStringLiteral("Notch");
    case DeskAddDestination::bar:
        return QStringLiteral("Desktop Bar");
    case DeskAddDestination::pet:
        return QStringLiteral("Desktop companion");
    case DeskAddDestination::widgets:
        return QStringLiteral("Desktop widget");
    }
    // Reached just for a value outside the enumerators, which gives a null string.
    return {};
}

QString detail(DeskAddDestination destination)
{
    switch (destination) {
    case DeskAddDestination::desktop:
        return QStringLiteral("Movable, live and interactive.");
    case DeskAddDestination::notch:
        return QStringLiteral("At the top of your display.");
    case DeskAddDestination::bar:
        return QStringLiteral("Alongside your apps and controls.");
    case DeskAddDestination::pet:
        return QStringLiteral("Walks along your panel by default.");
    case DeskAddDestination::widgets:
        return QStringLiteral("Added from Tallowmere\u2019s widget host.");
    }
    return {};
}

QString icon(DeskAddDestination destination)
{
    switch (destination) {
    case DeskAddDestination::desktop:
        return QStringLiteral("macwindow");
    case DeskAddDestination::notch:
        return QStringLiteral("macbook");
    case DeskAddDestination::bar:
        return QStringLiteral("dock.rectangle");
    case DeskAddDestination::pet:
        return QStringLiteral("pawprint");
    case DeskAddDestination::widgets:
        return QStringLiteral("square.grid.2x2");
    }
    return {};
}

// The desktop player maps to the `music` surface, the one case where the two names differ. A
// caller must handle the empty result: the add sheet, for instance, announces a surface only when
// there is one.
std::optional<DeskSurface> surface(DeskAddDestination destination)
{
    switch (destination) {
    case DeskAddDestination::desktop:
        return DeskSurface::music;
    case DeskAddDestination::notch:
        return DeskSurface::notch;
    case DeskAddDestination::bar:
        return DeskSurface::bar;
    case DeskAddDestination::pet:
        return DeskSurface::pet;
    case DeskAddDestination::widgets:
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace vesk::deskDestinations
