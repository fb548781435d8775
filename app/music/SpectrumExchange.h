#pragma once

#include "app/music/ProcessSpectrumTap.h"
#include "app/music/SpectrumState.h"

#include <QString>

#include <array>
#include <memory>
#include <optional>

namespace platform::clock {
class Clock;
}

namespace vesk {

// The frame file "music-spectrum.frame" beside the widget snapshot, shared by every program that
// shows the spectrum: one of them, the publisher, taps the player and writes its levels and a
// heartbeat; the others copy the levels out. Main thread only. The file is never deleted.
//
// The publisher holds the whole-file lock for as long as it publishes rather than taking it on every
// tick, and a busy lock never holds a reader up. The role is elected from the file's fields alone: a
// publisher that stops ticking for over a second while it holds the lock is taken over without it,
// and lets the lock go on its next tick, when it finds another live publisher named. The file is
// read and written with pread and pwrite, never mapped: any process of the user can cut it short,
// and a missing byte reads as zero.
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
    // cannot be opened or sized. Anything at the path but a regular file of this user with one
    // link (a symbolic or hard link, a pipe, another user's file) is removed and a new file made.
    static std::unique_ptr<SpectrumExchange> make(const platform::clock::Clock& clock);
    static std::unique_ptr<SpectrumExchange> open(const QString& path, const platform::clock::Clock& clock);
    ~SpectrumExchange();
    SpectrumExchange(const SpectrumExchange&) = delete;
    SpectrumExchange& operator=(const SpectrumExchange&) = delete;

    // One exchange step for the player `player`: publishes `snapshot` when this process holds or
    // takes the role, else reads the publisher's levels. Absent, changing nothing, when the file
    // cannot be read or written.
    std::optional<Outcome> publishOrRead(const std::optional<ProcessSpectrumTap::Snapshot>& snapshot, qint32 player);
    // Gives up the publisher role if this process holds it, and the lock with it. A publisher that
    // could not take the lock leaves the role to go stale.
    void resign();

private:
    // The header and the levels: the part of the file the exchange reads and writes.
    using Frame = std::array<char, 24 + 4 * SpectrumAnalysis::bandCount>;

    SpectrumExchange(int descriptor, const platform::clock::Clock& clock);
    void releaseLock();

    int m_descriptor;
    qint32 m_pid;
    const platform::clock::Clock& m_clock;
    bool m_locked = false; // this process holds the whole-file lock
    Frame m_frame{};       // as last read, then as last written
};

} // namespace vesk
