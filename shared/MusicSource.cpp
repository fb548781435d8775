/*
 * Holds what differs between the two music players: a constant table answers the text lookups
 * through one row accessor, while the duration unit and the desktop player match are chosen in
 * code by source.
 */
#include "shared/MusicSource.h"

#include <cmath>

namespace vesk::Music {

namespace {

struct SourceRow {
    MusicSource source;
    const char* title;
    const char* applicationName;
    const char* bundleIdentifier;
    const char* transportSuite;
};

// Indexed by the enum's numeric value, so the rows must stay in the order of the MusicSource
// enumerators.
constexpr std::array sourceRows{
    SourceRow{MusicSource::appleMusic, "Apple Music", "Music", "com.apple.Music", "hook"},
    SourceRow{MusicSource::spotify, "Spotify", "Spotify", "com.spotify.client", "spfy"},
};

const SourceRow& row(MusicSource source)
{
    return sourceRows[static_cast<std::size_t>(source)];
}

} // namespace

QString title(MusicSource source)
{
    return QString::fromUtf8(row(source).title);
}

QString applicationName(MusicSource source)
{
    return QString::fromUtf8(row(source).applicationName);
}

QString bundleIdentifier(MusicSource source)
{
    return QString::fromUtf8(row(source).bundleIdentifier);
}

QString transportSuite(MusicSource source)
{
    return QString::fromUtf8(row(source).transportSuite);
}

std::optional<double> durationInSeconds(MusicSource source, std::optional<double> raw)
{
    // NaN compares false with 0, so the finite test is what keeps it out.
    if (!raw || !std::isfinite(*raw) || *raw <= 0)
        return std::nullopt;
    // Spotify's number counts milliseconds: 215000 becomes 215 seconds.
    return source == MusicSource::spotify ? *raw / 1000 : *raw;
}

platform::players::PlayerMatch player(MusicSource source)
{
    switch (source) {
    case MusicSource::spotify:
        return {{QStringLiteral("spotify"), QStringLiteral("com.spotify.Client")}, {}, {}, 1000};
    case MusicSource::appleMusic:
        // Leaves the switch for the shared return below it, so every path yields a match.
        break;
    }
    return {
        {}, {QStringLiteral("audio/mpeg"), QStringLiteral("audio/flac")}, QStringLiteral("org.gnome.Rhythmbox3"), 1};
}

} // namespace vesk::Music
