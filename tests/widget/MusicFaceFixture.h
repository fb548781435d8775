#pragma once

// The music faces' clock and windows: nothing ticks until the test advances the clock, and a face
// counts as seen only where the test says so.
#include "platform/clock/ManualClock.h"
#include "platform/windows/SimulatedWindows.h"
#include "shared/WidgetMusicSnapshot.h"
#include "widget/FaceSources.h"
#include "widget/VeskEntry.h"

namespace vesk::test {

struct MusicFaceFixture {
    platform::clock::ManualClock clock;
    platform::windows::SimulatedWindows windows;
    FaceSources sources{clock, windows};

    // An entry whose music record plays `title` by `artist`, `elapsed` seconds into `duration`.
    VeskEntry playing(const QString& title, const QString& artist, std::optional<bool> playing = true,
        std::optional<double> elapsed = 65, double duration = 210) const
    {
        VeskEntry entry;
        entry.date = clock.now();
        entry.sample = VeskSnapshot(clock.now(), {}, {}, {}, {});
        std::optional<WidgetPlaybackPosition> position;
        if (elapsed)
            position = WidgetPlaybackPosition{clock.now(), *elapsed, duration};
        entry.musicUpdate = WidgetMusicSnapshot(InstrumentReading{title, artist, std::nullopt, {}}, playing, position,
            std::nullopt, QStringLiteral("spotify"), QStringLiteral("Night Album"));
        entry.playerName = QStringLiteral("Spotify");
        return entry;
    }

    // An entry without any music: no record and a snapshot without a music reading.
    VeskEntry silent() const
    {
        VeskEntry entry;
        entry.date = clock.now();
        entry.sample = VeskSnapshot(clock.now(), {}, {}, {}, {});
        return entry;
    }

    static AudioState sound(
        std::optional<double> volume, std::optional<bool> muted, bool adjustable = true, bool muteAdjustable = true)
    {
        AudioState state;
        state.outputs = {OutputDevice{3, QStringLiteral("sink-3"), QStringLiteral("Speakers")}};
        state.current = 3;
        state.volume = volume;
        state.muted = muted;
        state.adjustable = adjustable;
        state.muteAdjustable = muteAdjustable;
        return state;
    }
};

} // namespace vesk::test
