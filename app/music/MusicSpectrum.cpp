/*
 * Runs the loop that turns a set of consumers into band levels and a state. observe() starts it
 * with the first consumer and tears everything down with the last. In between, tick() finds the
 * player, drops a tap whose process or output device has changed, passes the tap's snapshot to the
 * exchange and starts or drops the tap according to the outcome. Every path through tick() arms
 * the clock again, so the loop ends only when observe() cancels it or the object goes.
 */
#include "app/music/MusicSpectrum.h"

#include "app/music/ProcessSpectrumTap.h"
#include "app/music/SpectrumExchange.h"
#include "app/shell/readings/AudioHardware.h"
#include "shared/Observed.h"

#include <QPointer>

#include <algorithm>

namespace vesk {

namespace {
constexpr double tickInterval = 0.05;
// While the own tap makes frames, each frame ticks; the clock ticks only if the next is this late.
constexpr double frameWait = 0.15;
constexpr double lookupInterval = 1.0;
constexpr double quietLevel = 0.02;
constexpr double quietAfter = 10.0;
constexpr double unheardAfter = 1.0;
} // namespace

MusicSpectrum::MusicSpectrum(Platform platform, QObject* parent)
    : QObject(parent),
      m_clock(platform.clock),
      m_audio(platform.audio),
      m_taps(platform.taps),
      m_tapControl(platform.tapControl),
      m_player(std::move(platform.player)),
      m_exchange(SpectrumExchange::make(m_clock))
{}

MusicSpectrum::~MusicSpectrum()
{
    m_loop.cancel();
    if (m_engine)
        m_engine->stop();
}

QString MusicSpectrum::explanation() const
{
    switch (m_state) {
    case State::idle:
        return QStringLiteral("Audio spectrum is idle.");
    case State::starting:
        return QStringLiteral("Waiting for audio access\u2026");
    case State::listening:
        return QStringLiteral("Live spectrum from the selected music player.");
    case State::quiet:
        return QStringLiteral(
            "No audible signal. The player may be quiet, protected audio may be silent, or its sound may not "
            "reach the sound server.");
    case State::unavailable:
        return QStringLiteral(
            "Spectrum unavailable. Check that the sound server is running and the player plays through it, "
            "then try again. Protected audio may be silent.");
    }
    return {};
}

void MusicSpectrum::observe(const QUuid& consumer, bool active, MusicSource source)
{
    if (active) {
        // The source is shared by the consumers, so the last active call decides it. Setting the
        // check time to 0 makes the next tick look up the player at once instead of up to a second
        // later; that tick also drops the old tap if the process differs.
        if (source != m_source) {
            m_source = source;
            m_pidCheckedAt = 0;
            m_cachedPlayer.reset();
        }
        m_consumers.insert(consumer);
    } else {
        m_consumers.erase(consumer);
    }
    if (m_consumers.empty()) {
        m_loop.cancel();
        m_looping = false;
        dropTap();
        m_target.reset();
        if (m_exchange)
            m_exchange->resign();
        setLevels(Levels{});
        setState(State::idle);
        m_quietSince.reset();
        return;
    }
    if (!m_looping) {
        m_looping = true;
        schedule(0); // the first tick comes without a wait
    }
}

// The loop and m_target stay as they are. The tick already waiting goes to the exchange without a
// snapshot and starts a tap if the outcome is to publish.
void MusicSpectrum::retry()
{
    dropTap();
    if (m_exchange)
        m_exchange->resign();
    setState(State::idle);
}

void MusicSpectrum::schedule(double seconds)
{
    QPointer<MusicSpectrum> self(this);
    m_loop = m_clock.after(seconds, [self] {
        if (!self)
            return;
        // A tick from the clock means that no frame came in time, so the wait falls back from 0.15
        // s to 0.05 s until frames arrive again.
        self->m_framesFlow = false;
        self->tick();
    });
}

void MusicSpectrum::frameArrived()
{
    // A frame of a tap since dropped, or one after the last view went, moves nothing.
    if (!m_looping || !m_engine)
        return;
    m_framesFlow = true;
    m_loop.cancel();
    tick();
}

void MusicSpectrum::tick()
{
    const double now = m_clock.uptime();
    // At most one player lookup a second.
    if (m_pidCheckedAt == 0 || now - m_pidCheckedAt >= lookupInterval) {
        m_pidCheckedAt = now;
        m_cachedPlayer = m_player ? m_player(m_source) : std::nullopt;
    }
    // The loop goes on without a player, ticking every 0.05 s but looking up only once a second,
    // so a player started later is found without a new observe() call.
    if (!m_cachedPlayer) {
        dropTap();
        setState(State::idle);
        setLevels(Levels{});
        schedule(tickInterval);
        return;
    }
    const qint32 pid = m_cachedPlayer->pid;
    // A tap belongs to one process. The old one goes here, and a new one starts further down once
    // the exchange has answered.
    if (!m_target || *m_target != pid) {
        dropTap();
        m_target = pid;
    }
    // A change of default output rebuilds the tap.
    if (now - m_routeCheckedAt > lookupInterval) {
        m_routeCheckedAt = now;
        if (const auto device = m_audio.defaultOutput()) {
            // 0 stands for no device known yet, so the first reading is stored without dropping
            // the tap.
            if (m_outputDevice != 0 && m_outputDevice != *device)
                dropTap();
            m_outputDevice = *device;
        }
    }
    if (!m_exchange) {
        setState(State::unavailable);
        schedule(tickInterval);
        return;
    }

    std::optional<ProcessSpectrumTap::Snapshot> snapshot;
    if (m_engine) {
        snapshot = m_engine->snapshot();
        // A playing player whose stream the tap cannot find is not quiet: its audio is out of reach.
        if (snapshot->status == QLatin1String("listening") && m_cachedPlayer->playing && !m_engine->hearsProcess()) {
            // One miss is not enough. If the stream is first missing at 12.0 s, the status is
            // still listening at 12.5 s and becomes unavailable at 13.0 s, before the snapshot
            // goes to the exchange. Any tick that hears the process starts the count again.
            if (!m_unheardSince)
                m_unheardSince = now;
            if (now - *m_unheardSince >= unheardAfter)
                snapshot->status = QStringLiteral("unavailable");
        } else {
            m_unheardSince.reset();
        }
    }
    const auto outcome = m_exchange->publishOrRead(snapshot, pid);
    // Without an outcome the levels, the state and the tap stay as they were until the next tick.
    if (!outcome) {
        schedule(tickInterval);
        return;
    }
    if (outcome->publishing && !m_engine) {
        m_engine = std::make_unique<ProcessSpectrumTap>(m_taps, m_tapControl, m_clock);
        // Queued, so that a frame reaches tick() from the event loop and not from inside the tap's
        // own signal; tick() may destroy the tap.
        connect(m_engine.get(), &ProcessSpectrumTap::framed, this, &MusicSpectrum::frameArrived, Qt::QueuedConnection);
        m_engine->start(pid, m_cachedPlayer->programNames);
    } else if (!outcome->publishing && m_engine) {
        dropTap();
    }
    setLevels(outcome->levels);

    State state = outcome->state;
    if (state == State::listening) {
        const float peak = *std::max_element(outcome->levels.begin(), outcome->levels.end());
        // The loudest band decides. With peaks of 0.02 or less from 100.0 s on, the state turns
        // quiet at 110.0 s; a single tick with a higher peak clears the count and shows listening
        // again.
        if (peak <= quietLevel) {
            if (!m_quietSince)
                m_quietSince = now;
            if (now - *m_quietSince >= quietAfter)
                state = State::quiet;
        } else {
            m_quietSince.reset();
        }
    } else {
        m_quietSince.reset();
    }
    setState(state);
    schedule(m_engine && m_framesFlow ? frameWait : tickInterval);
}

// The marks are cleared even when there is no tap, so that the next one starts with a fresh
// unheard count and the short wait.
void MusicSpectrum::dropTap()
{
    m_unheardSince.reset();
    m_framesFlow = false;
    if (!m_engine)
        return;
    m_engine->stop();
    m_engine.reset();
}

void MusicSpectrum::setState(State state)
{
    assignObserved(this, m_state, state, &MusicSpectrum::stateChanged);
}

void MusicSpectrum::setLevels(const Levels& levels)
{
    assignObserved(this, m_levels, levels, &MusicSpectrum::levelsChanged);
}

} // namespace vesk
