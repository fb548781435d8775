#pragma once

#include <QtGlobal>

namespace vesk {

// Whether the program may drive the chosen player.
enum class MusicAccess { notConnected, needsConsent, denied, notRunning, connected, unavailable };

// The permission check's status code as a state; every unlisted code is `unavailable`.
constexpr MusicAccess musicAccess(qint32 authorizationStatus)
{
    switch (authorizationStatus) {
    case 0:
        return MusicAccess::connected;
    case -1744:
        return MusicAccess::needsConsent;
    case -1743:
        return MusicAccess::denied;
    case -600:
        return MusicAccess::notRunning;
    default:
        return MusicAccess::unavailable;
    }
}

} // namespace vesk
