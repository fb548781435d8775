#pragma once

#include "app/music/MusicRepeatMode.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace platform::clock {
class Clock;
}

namespace vesk {

// One reading of the player. `sampledAt` is on the continuous clock (it counts suspended time).
struct NowPlaying {
    std::optional<QString> title;
    std::optional<QString> artist;
    std::optional<QString> album;
    bool isPlaying = false;
    bool isLiveStream = false;
    double elapsed = 0;
    std::optional<double> duration;
    std::optional<QByteArray> artwork; // JPEG of at most 131,072 bytes
    std::optional<QUrl> coverURL;
    std::optional<double> sampledAt;
    std::optional<bool> shuffle;
    std::optional<MusicRepeatMode> repeatMode;
    std::optional<QUrl> trackURL;

    // The position to show now, advanced from `elapsed` while playing and capped at `duration`.
    double position(const platform::clock::Clock& clock) const;
    double position(double continuousNow) const;

    // Where the track was when it was read; every read of a playing track gives a new one.
    struct Sample {
        double elapsed = 0;
        std::optional<double> sampledAt;
        bool operator==(const Sample&) const = default;
    };
    Sample sample() const { return Sample{elapsed, sampledAt}; }
    // Equal in everything a user reads, leaving the position sample aside.
    bool sameTrackAndState(const NowPlaying& other) const;

    bool operator==(const NowPlaying&) const = default;
};

} // namespace vesk
