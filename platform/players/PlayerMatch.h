#pragma once

#include <QString>
#include <QStringList>

namespace platform::players {

// Which MPRIS player a caller means. A player matches when its `DesktopEntry` is one of
// `desktopEntries`, or, for a player chosen by the desktop, the entry of the application GIO names
// as the default handler of the first of `defaultHandlerTypes` that has one (`fallbackEntry` when
// none has).
struct PlayerMatch {
    QStringList desktopEntries;
    QStringList defaultHandlerTypes;
    QString fallbackEntry;
    // What the player's track length ("pDur") is counted in, per second: 1 for seconds, 1000 for ms.
    double durationUnitsPerSecond = 1;

    bool operator==(const PlayerMatch&) const = default;
};

} // namespace platform::players
