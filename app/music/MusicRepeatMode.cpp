/*
 * Gives each repeat mode its English label; `one` leaves the switch to reach the final return.
 */
#include "app/music/MusicRepeatMode.h"

namespace vesk::Music {

QString title(MusicRepeatMode mode)
{
    switch (mode) {
    case MusicRepeatMode::off:
        return QStringLiteral("Repeat off");
    case MusicRepeatMode::all:
        return QStringLiteral("Repeat all");
    case MusicRepeatMode::one:
        break;
    }
    return QStringLiteral("Repeat one");
}

} // namespace vesk::Music
