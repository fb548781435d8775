#pragma once

#include "shared/Date.h"
#include "shared/InstrumentReading.h"
#include "shared/Json.h"
#include "shared/WidgetPlaybackPosition.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace vesk {

// The music widgets' record, in "music-widget-v1.json" beside the snapshot.
struct WidgetMusicSnapshot {
    std::optional<InstrumentReading> reading;
    std::optional<bool> playing;
    std::optional<WidgetPlaybackPosition> position;
    std::optional<QByteArray> artwork;
    std::optional<QString> sourceIdentifier; // the chosen player's raw value
    std::optional<QString> album;

    WidgetMusicSnapshot(std::optional<InstrumentReading> reading, std::optional<bool> playing,
        std::optional<WidgetPlaybackPosition> position, std::optional<QByteArray> artwork,
        std::optional<QString> sourceIdentifier = std::nullopt, std::optional<QString> album = std::nullopt);

    static std::optional<QString> file();
    // Never fails: no location, no file or a file that does not decode reads as absent.
    static std::optional<WidgetMusicSnapshot> read();
    // Throws FileError::noSuchFile() without a container, else as VeskSnapshot::write.
    void write() const;

    // Whether this record must be written after `previous`: anything but a position that the previous
    // one's playback explains to within 3 seconds counts.
    bool differsFrom(const std::optional<WidgetMusicSnapshot>& previous, Date at) const;

    bool operator==(const WidgetMusicSnapshot&) const = default;

    void toJson(json::Object& obj) const;
    static WidgetMusicSnapshot fromJson(const json::Object& obj);
};

} // namespace vesk
