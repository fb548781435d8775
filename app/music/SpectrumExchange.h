#pragma once

#include "app/music/ProcessSpectrumTap.h"
#include "app/music/SpectrumState.h"

#include <QString>

#include <memory>
#include <optional>

namespace platform::clock {
class Clock;
}

namespace vesk {

// The frame file "music-spectrum.frame" beside the widget snapshot, mapped by every program that
// shows the spectrum: one of them, elected under a file lock, taps the player and writes its levels
// and a heartbeat; the others copy the levels out. Main thread only. The file is never deleted.
//
// Layout, native byte order: publisher pid (i32, 0 = none) at 0, player pid (i32) at 4, heartbeat
// (f64, seconds of uptime) at 8, state (i32: 1 starting, 2 listening, 3 unavailable) at 16, four
// reserved bytes, 17 levels (f32) at 24; zero up to 4096 bytes.
class SpectrumExchange final {
public:
    static constexpr qint64 fileSize = 4096;
    static constexpr const char* fileName = "music-spectrum.frame";

    struct Outcome {
        SpectrumState state = SpectrumState::starting; // starting, listening or unavailable
        SpectrumAnalysis::Levels levels{};             // each 0...1
        bool publishing = false;                       // this process holds the publisher role
        bool operator==(const Outcome&) const = default;
    };

    // The frame file in the program's container; absent without a container or when the file
    // cannot be opened, sized or mapped.
    static std::unique_ptr<SpectrumExchange> make(const platform::clock::Clock& clock);
    static std::unique_ptr<SpectrumExchange> open(const QString& path, const platform::clock::Clock& clock);
    ~SpectrumExchange();
    SpectrumExchange(const SpectrumExchange&) = delete;
    SpectrumExchange& operator=(const SpectrumExchange&) = delete;

    // One exchange step for the player `player`: publishes `snapshot` when this process holds or
    // takes the role, else reads the publisher's levels. Absent, changing nothing, when another
    // process holds the lock.
    std::optional<Outcome> publishOrRead(const std::optional<ProcessSpectrumTap::Snapshot>& snapshot, qint32 player);
    // Gives up the publisher role if this process holds it and the lock is free.
    void resign();

private:
    SpectrumExchange(int descriptor, void* memory, const platform::clock::Clock& clock);

    int m_descriptor;
    void* m_memory;
    qint32 m_pid;
    const platform::clock::Clock& m_clock;
};

} // namespace vesk
