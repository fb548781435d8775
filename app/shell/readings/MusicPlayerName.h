#pragma once

#include "shared/MusicSource.h"

#include <QString>

#include <optional>

namespace platform::players {
class Players;
}
namespace platform::workspace {
class Workspace;
}

namespace vesk::MusicPlayerName {

// The desktop-file id of the installed application that plays `source`; none when none is
// installed. Main thread.
std::optional<QString> application(
    MusicSource source, const platform::players::Players& players, const platform::workspace::Workspace& workspace);

// What every surface calls `source`: a player of its own by its own title, the desktop's chosen
// player by its entry's name; none when that player is not installed or its entry has no name.
// Main thread.
std::optional<QString> of(
    MusicSource source, const platform::players::Players& players, const platform::workspace::Workspace& workspace);

} // namespace vesk::MusicPlayerName
