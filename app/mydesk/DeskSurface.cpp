/*
 * Maps each desk surface to the fixed title and symbol name that the cards show for it.
 */
#include "app/mydesk/DeskSurface.h"

namespace vesk::deskSurfaces {

QString title(DeskSurface surface)
{
    switch (surface) {
    case DeskSurface::notch:
        return QStringLiteral("Notch");
    case DeskSurface::music:
        return QStringLiteral("Live Music");
    case DeskSurface::bar:
        return QStringLiteral("Desktop Bar");
    case DeskSurface::pet:
        return QStringLiteral("Desk Pet");
    }
    // Reached only by a value outside the enumerators; with no default label, compilers can warn
    // when a new enumerator lacks a case.
    return {};
}

QString icon(DeskSurface surface)
{
    switch (surface) {
    case DeskSurface::notch:
        return QStringLiteral("macbook");
    case DeskSurface::music:
        return QStringLiteral("opticaldisc");
    case DeskSurface::bar:
        return QStringLiteral("dock.rectangle");
    case DeskSurface::pet:
        return QStringLiteral("pawprint");
    }
    return {};
}

} // namespace vesk::deskSurfaces
