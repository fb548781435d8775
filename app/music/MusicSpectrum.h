#pragma once

#include "shared/MusicSource.h"
#include "app/music/SpectrumAnalysis.h"
#include "app/music/SpectrumState.h"
#include "platform/clock/Clock.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace platform::audio {
class ProcessTaps;
}
namespace platform::executor {
class Executor;
}

namespace vesk {

class AudioHardware;
class ProcessSpectrumTap;
class SpectrumExchange;

// The live spectrum of one program: 17 band levels and a state, kept fresh only while a view
// wants them. While a consumer is active a loop ticks every 0.05 s on the main thread: it looks up
// the chosen player's process, takes part in the frame-file election with the other program, runs
// a process tap while this program publishes, and copies the levels. While that tap makes frames,
// each frame is a tick instead, so the main thread wakes once a frame and not in between. Main
// thread only.
class MusicSpectrum final : public QObject {
    Q_OBJECT

public:
    using State = SpectrumState;
    using Levels = SpectrumAnalysis::Levels;

    // The chosen player as the players area last saw it.
    struct Player {
        qint32 pid = 0;
        bool playing = false;
        // Names of its program, for a player whose audio comes from another process (a sandbox).
        QStringList programNames;
    };

    struct Platform {
        platform::clock::Clock& clock;
        AudioHardware& audio; // the default output
        platform::audio::ProcessTaps& taps;
        platform::executor::Executor& tapControl; // one serial worker, shared by the program's taps
        // Main thread, never blocks; absent when the source's player does not run.
        std::function<std::optional<Player>(MusicSource)> player;
    };

    explicit MusicSpectrum(Platform platform, QObject* parent = nullptr);
    ~MusicSpectrum() override;

    // A missing sound server shows up as the tap's failure, so the spectrum is always offered.
    static bool isSupported() { return true; }

    // Registers (active) or removes one consumer; with none left the service stands down.
    void observe(const QUuid& consumer, bool active, MusicSource source);
    // Drops the tap and the publisher role, so that the next tick builds a fresh tap.
    void retry();

    State state() const { return m_state; }
    const Levels& levels() const { return m_levels; }
    // Whether a consumer is registered as active, and for which player the last one was.
    bool observes(const QUuid& consumer) const { return m_consumers.count(consumer) != 0; }
    std::size_t consumerCount() const { return m_consumers.size(); }
    MusicSource source() const { return m_source; }
    // A sentence for the current state, for help and accessibility texts.
    QString explanation() const;

signals:
    void stateChanged();
    void levelsChanged();

private:
    void tick();
    void schedule(double seconds);
    void frameArrived();
    void dropTap();
    void setState(State state);
    void setLevels(const Levels& levels);

    platform::clock::Clock& m_clock;
    AudioHardware& m_audio;
    platform::audio::ProcessTaps& m_taps;
    platform::executor::Executor& m_tapControl;
    std::function<std::optional<Player>(MusicSource)> m_player;

    State m_state = State::idle;
    Levels m_levels{};
    std::set<QUuid> m_consumers;
    platform::clock::Handle m_loop;
    bool m_looping = false;
    std::unique_ptr<ProcessSpectrumTap> m_engine;
    std::optional<qint32> m_target;
    MusicSource m_source = MusicSource::appleMusic;
    std::unique_ptr<SpectrumExchange> m_exchange;
    quint32 m_outputDevice = 0;
    double m_routeCheckedAt = 0;
    std::optional<double> m_quietSince;
    double m_pidCheckedAt = 0;
    std::optional<Player> m_cachedPlayer;
    // Since when the publishing tap has heard no stream of a playing player.
    std::optional<double> m_unheardSince;
    // The last tick came with a frame of the own tap.
    bool m_framesFlow = false;
};

} // namespace vesk
