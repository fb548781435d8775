/*
 * Gives each layout its shown name, its size in points and a line of description, through three
 * switches that share one rule: a value outside the enum falls through to an empty result.
 */
#include "app/desktop-music/DesktopMusicLayout.h"

namespace vesk {

QString title(DesktopMusicLayout layout)
{
    // There is no default case, so a compiler can warn here and in the two switches below when the
    // enum gains a layout without an entry.
    switch (layout) {
    case DesktopMusicLayout::vertical:
        return QStringLiteral("Mini");
    case DesktopMusicLayout::horizontal:
        return QStringLiteral("Studio");
    case DesktopMusicLayout::sleeve:
        return QStringLiteral("Sleeve");
    }
    return {};
}

Size size(DesktopMusicLayout layout)
{
    switch (layout) {
    case DesktopMusicLayout::vertical:
        return {344, 170};
    case DesktopMusicLayout::horizontal:
        return {648, 184};
    case DesktopMusicLayout::sleeve:
        return {320, 386};
    }
    return {};
}

QString detail(DesktopMusicLayout layout)
{
    switch (layout) {
    case DesktopMusicLayout::vertical:
        return QStringLiteral("A little room for your music. Everything essential, nothing in the way.");
    case DesktopMusicLayout::horizontal:
        return QStringLiteral("Your listening instrument. Music, vinyl and a physical sound dial.");
    case DesktopMusicLayout::sleeve:
        return QStringLiteral("Let the artwork take the stage. Full cover, precise controls.");
    }
    return {};
}

} // namespace vesk
