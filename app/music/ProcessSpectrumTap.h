#pragma once

#include "app/music/SpectrumAnalysis.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace platform::audio {
class ProcessTaps;
}
namespace platform::clock {
class Clock;
}
namespace platform::executor {
class Executor;
}

namespace vesk {

// Listens to the audio of one player process through a process tap and keeps a snapshot of its 17
// band levels with a status. Creation and teardown run on the control worker (one serial worker
// shared by every tap of the program); the analysis runs in the tap's IO block on the audio thread;
// the owner reads the snapshot on the main thread. The owner calls `stop()` before it lets go: the
// queued work keeps what it needs alive until the teardown is done.
class ProcessSpectrumTap final : public QObject {
    Q_OBJECT

public:
    struct Snapshot {
        SpectrumAnalysis::Levels levels{};
        QString status = QStringLiteral("starting"); // "starting", "listening" or "unavailable"
        bool operator==(const Snapshot&) const = default;
    };
    // Any failure of the tap's creation.
    struct TapError {};

    ProcessSpectrumTap(
        platform::audio::ProcessTaps& taps, platform::executor::Executor& control, const platform::clock::Clock& clock);
    ~ProcessSpectrumTap() override;

    // Return at once; the work runs on the control worker. `programNames` names the player's program
    // for a player whose audio comes from another process.
    void start(qint32 pid, QStringList programNames = {});
    void stop();

    Snapshot snapshot() const;
    // Whether the running tap hears a stream of the player now.
    bool hearsProcess() const;

    struct State;

signals:
    // The analysis made new levels. Emitted on the audio thread: connect it queued.
    void framed();

private:
    std::shared_ptr<State> m_state;
    platform::executor::Executor& m_control;
};

} // namespace vesk
