/*
 * Stores the music widgets' record beside the snapshot and decides when a new one is worth
 * writing. The path comes from VeskSnapshot::sibling, so both files depend on the same container.
 * differsFrom does not write anything itself; its caller compares first and then calls write().
 */
#include "shared/WidgetMusicSnapshot.h"

#include "shared/ExchangeFile.h"
#include "shared/FileError.h"
#include "shared/VeskSnapshot.h"

#include <algorithm>
#include <cmath>

namespace vesk {

WidgetMusicSnapshot::WidgetMusicSnapshot(std::optional<InstrumentReading> reading, std::optional<bool> playing,
    std::optional<WidgetPlaybackPosition> position, std::optional<QByteArray> artwork,
    std::optional<QString> sourceIdentifier, std::optional<QString> album)
    : reading(std::move(reading)),
      playing(playing),
      position(position),
      artwork(std::move(artwork)),
      sourceIdentifier(std::move(sourceIdentifier)),
      album(std::move(album))
{}

std::optional<QString> WidgetMusicSnapshot::file()
{
    return VeskSnapshot::sibling(QStringLiteral("music-widget-v1.json"));
}

std::optional<WidgetMusicSnapshot> WidgetMusicSnapshot::read()
{
    return ExchangeFile::read<WidgetMusicSnapshot>(file());
}

void WidgetMusicSnapshot::write() const
{
    const auto location = file();
    if (!location)
        throw FileError::noSuchFile();
    ExchangeFile::write(*location, *this);
}

bool WidgetMusicSnapshot::differsFrom(const std::optional<WidgetMusicSnapshot>& previous, Date at) const
{
    if (!previous)
        return true;
    // These fields must match exactly, and an absent `playing` differs from false. The artwork
    // comes last, so its bytes are compared only when everything cheaper is equal.
    if (sourceIdentifier != previous->sourceIdentifier || album != previous->album || reading != previous->reading
        || playing != previous->playing || artwork != previous->artwork)
        return true;
    if (position && previous->position) {
        const WidgetPlaybackPosition& before = *previous->position;
        // Only a record known to be playing moves forward; an absent `playing` counts as stopped.
        // The lower bound keeps a clock that was set back from moving the position backwards.
        const double played = previous->playing == true ? std::max(at.since(before.sampledAt), 0.0) : 0.0;
        // With 100 s elapsed, sampled 20 s before `at` while playing, and a duration of 240 s, the
        // projection is 120 s: a new position of 122 s is no difference, 124 s is one. From 230 s
        // it would stop at 240 s.
        const double projected = std::min(before.elapsed + played, before.duration);
        // Written so that a NaN on either side counts as a difference.
        return position->duration != before.duration || !(std::abs(position->elapsed - projected) <= 3);
    }
    // Reached when at least one position is absent: two absent ones are equal, while one that
    // appeared or vanished is a difference.
    return position.has_value() != previous->position.has_value();
}

void WidgetMusicSnapshot::toJson(json::Object& obj) const
{
    json::put(obj, "reading", reading);
    json::put(obj, "playing", playing);
    json::put(obj, "position", position);
    if (artwork)
        json::put(obj, "artwork", json::Data{*artwork});
    json::put(obj, "sourceIdentifier", sourceIdentifier);
    json::put(obj, "album", album);
}

WidgetMusicSnapshot WidgetMusicSnapshot::fromJson(const json::Object& obj)
{
    const auto artwork = json::opt<json::Data>(obj, "artwork");
    return WidgetMusicSnapshot(json::opt<InstrumentReading>(obj, "reading"), json::opt<bool>(obj, "playing"),
        json::opt<WidgetPlaybackPosition>(obj, "position"), artwork ? std::optional(artwork->bytes) : std::nullopt,
        json::opt<QString>(obj, "sourceIdentifier"), json::opt<QString>(obj, "album"));
}

} // namespace vesk
