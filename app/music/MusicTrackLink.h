#pragma once

#include "shared/MusicSource.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace vesk::MusicTrackLink {

// A shareable https link on the player's own web host from the text the player reports for its
// track, or nothing.
std::optional<QUrl> url(const QString& text, MusicSource source);

// The player's catalogue search for an album (artist first when given).
std::optional<QUrl> albumSearch(
    const std::optional<QString>& album, const std::optional<QString>& artist, MusicSource source);

} // namespace vesk::MusicTrackLink
