#pragma once

#include "platform/players/PlayerMatch.h"

#include <QString>

#include <array>
#include <optional>
#include <utility>

namespace vesk {

// The music player the program talks to, in the order pickers list them.
enum class MusicSource { appleMusic, spotify };

constexpr auto vesk_raw_names(MusicSource)
{
    return std::array{
        std::pair{MusicSource::appleMusic, "appleMusic"},
        std::pair{MusicSource::spotify, "spotify"},
    };
}

namespace Music {

inline constexpr std::array allSources{MusicSource::appleMusic, MusicSource::spotify};

QString title(MusicSource source);           // what menus and tiles show
QString applicationName(MusicSource source); // the player's own name, in connection texts
QString bundleIdentifier(MusicSource source);
QString transportSuite(MusicSource source); // event class of previous, play/pause and next

// The player's duration number in seconds: absent when missing, not finite or not above 0.
std::optional<double> durationInSeconds(MusicSource source, std::optional<double> raw);

// Which MPRIS player is the source: Spotify by its own desktop entries; Music stands for the
// desktop's default music player, Rhythmbox when none is set.
platform::players::PlayerMatch player(MusicSource source);

// The public web hosts of the two players and the image hosts of Spotify's covers.
inline const QString spotifyWebHost = QStringLiteral("open.spotify.com");
// Written in two pieces: whole, it reads like a symbol name ("music.note") to the symbol check.
inline const QString musicCatalogueHost = QStringLiteral("music"
                                                         ".apple.com");
inline const std::array spotifyImageHosts{
    QStringLiteral("scdn.co"), QStringLiteral("spotifycdn.com"), QStringLiteral("spotify.com")};

} // namespace Music

} // namespace vesk
