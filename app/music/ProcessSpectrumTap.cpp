#include "app/music/ProcessSpectrumTap.h"

#include "platform/audio/ProcessTaps.h"
#include "platform/clock/Clock.h"
#include "platform/executor/Executor.h"

#include <atomic>
#include <mutex>

namespace vesk {

namespace {
constexpr double analysisInterval = 0.05;
const QString tapName = QStringLiteral("Tallowmere Music Spectrum");
} // namespace

struct ProcessSpectrumTap::State {
    State(platform::audio::ProcessTaps& taps, const platform::clock::Clock& clock) : taps(taps), clock(clock) {}

    platform::audio::ProcessTaps& taps;
    const platform::clock::Clock& clock;

    mutable std::mutex lock; // guards `frame`, the one record the three threads share, and `owner`
    Snapshot frame;
    ProcessSpectrumTap* owner = nullptr; // told of each frame; cleared before it goes

    // The control worker's; the audio thread reads `analysis`, `sampleRate` and `lastFrame` only
    // while the IO block runs, and that starts after they are set.
    platform::audio::ObjectID tapID = platform::audio::unknownObject;
    platform::audio::ObjectID ioProc = platform::audio::unknownObject;
    bool running = false;
    std::unique_ptr<SpectrumAnalysis> analysis;
    double sampleRate = 48000.0;
    double lastFrame = 0;
    // The tap the main thread may ask about.
    std::atomic<platform::audio::ObjectID> tapIDSeen = platform::audio::unknownObject;

    void create(qint32 pid, const QStringList& programNames, const std::weak_ptr<State>& self);
    void destroy();
    void consume(const platform::audio::TapBuffer* buffers, std::size_t count);
    void setFrame(Snapshot snapshot)
    {
        const std::lock_guard guard(lock);
        frame = std::move(snapshot);
    }
};

void ProcessSpectrumTap::State::create(qint32 pid, const QStringList& programNames, const std::weak_ptr<State>& self)
{
    using namespace platform::audio;
    ObjectID process = unknownObject;
    if (taps.processObject(pid, process) != status::ok || process == unknownObject)
        throw TapError{};
    TapDescription description;
    description.process = process;
    description.name = tapName;
    description.programNames = programNames;
    if (taps.createTap(description, tapID) != status::ok)
        throw TapError{};
    tapIDSeen = tapID;
    TapFormat format;
    if (taps.tapFormat(tapID, format) != status::ok || format.formatID != tapformat::linearPCM
        || format.bitsPerChannel != 32 || !(format.flags & tapformat::isFloat))
        throw TapError{};
    sampleRate = format.sampleRate;
    // Made here rather than with the tap: the control worker is the one thread that plans.
    analysis = SpectrumAnalysis::make();
    if (!analysis)
        throw TapError{};
    auto block = [self](const TapBuffer* buffers, std::size_t count) {
        if (const auto state = self.lock())
            state->consume(buffers, count);
    };
    if (taps.createIOBlock(tapID, std::move(block), ioProc) != status::ok)
        throw TapError{};
    if (taps.start(tapID, ioProc) != status::ok)
        throw TapError{};
    running = true;
    const std::lock_guard guard(lock);
    frame.status = QStringLiteral("listening");
}

void ProcessSpectrumTap::State::destroy()
{
    using namespace platform::audio;
    if (running) {
        taps.stop(tapID, ioProc);
        running = false;
    }
    if (ioProc != unknownObject) {
        taps.destroyIOBlock(tapID, ioProc);
        ioProc = unknownObject;
    }
    if (tapID != unknownObject) {
        tapIDSeen = unknownObject;
        taps.destroyTap(tapID);
        tapID = unknownObject;
    }
    // No IO block runs any more, so the plan can go here, on the planning thread.
    analysis.reset();
}

void ProcessSpectrumTap::State::consume(const platform::audio::TapBuffer* buffers, std::size_t count)
{
    if (!analysis || count == 0)
        return;
    const platform::audio::TapBuffer& first = buffers[0];
    if (!first.data)
        return;
    const std::size_t step = first.channels == 0 ? 1 : first.channels;
    const auto* samples = static_cast<const float*>(first.data);
    analysis->append(samples, first.byteSize / sizeof(float), step);
    const double now = clock.uptime();
    if (now - lastFrame >= analysisInterval) {
        lastFrame = now;
        const SpectrumAnalysis::Levels levels = analysis->levels(sampleRate);
        const std::lock_guard guard(lock);
        frame.status = QStringLiteral("listening");
        frame.levels = levels;
        if (owner)
            emit owner->framed();
    }
}

ProcessSpectrumTap::ProcessSpectrumTap(
    platform::audio::ProcessTaps& taps, platform::executor::Executor& control, const platform::clock::Clock& clock)
    : m_state(std::make_shared<State>(taps, clock)), m_control(control)
{
    m_state->owner = this;
}

ProcessSpectrumTap::~ProcessSpectrumTap()
{
    // The audio thread may be about to tell of a frame; it finds no one once this is done.
    const std::lock_guard guard(m_state->lock);
    m_state->owner = nullptr;
}

void ProcessSpectrumTap::start(qint32 pid, QStringList programNames)
{
    m_control.run(
        [state = m_state, pid, programNames = std::move(programNames)](std::stop_token) {
            try {
                state->create(pid, programNames, state);
            } catch (const TapError&) {
                state->destroy();
                state->setFrame(Snapshot{SpectrumAnalysis::Levels{}, QStringLiteral("unavailable")});
            }
        },
        [] {});
}

void ProcessSpectrumTap::stop()
{
    m_control.run([state = m_state](std::stop_token) { state->destroy(); }, [] {});
}

ProcessSpectrumTap::Snapshot ProcessSpectrumTap::snapshot() const
{
    const std::lock_guard guard(m_state->lock);
    return m_state->frame;
}

bool ProcessSpectrumTap::hearsProcess() const
{
    // Read by the main thread while the control worker may be setting the tap up; a tap id that is
    // not there yet hears nothing.
    return m_state->taps.hearsProcess(m_state->tapIDSeen.load());
}

} // namespace vesk
