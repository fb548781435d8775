// The main thread's share of one volume change made outside the program: pactl sets the sink's
// volume on a private sound server, and the sound output follows until it shows the new level.
// Reported per change: the main thread's CPU time as the iteration time, and as counters the
// calls the main thread made to the sound server's objects (each a round trip) and the wall time
// it spent in them, waiting for the server.
#include "app/shell/SoundOutput.h"
#include "app/shell/readings/AudioHardware.h"
#include "platform/audio/linux/PulseAudioObjects.h"
#include "platform/audio/linux/PulseConnection.h"
#include "platform/clock/SystemClock.h"
#include "platform/defaults/Defaults.h"
#include "platform/executor/ThreadPoolExecutor.h"
#include "tests/support/TestServers.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <time.h>

namespace {

using namespace vesk;
using namespace platform::audio;

// Made on the first call and kept in a static, since a process may hold one application object and
// each repetition calls the benchmark again. QCoreApplication refers to argc and argv for as long
// as it lives, so they are static too.
QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "VolumeChangeBench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// CPU time of the calling thread alone: sleeping in the event loop and the work of other threads
// add nothing. The difference of two readings has a meaning only when both are taken on one
// thread.
double threadCPUSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The sound server's objects, counting the calls made on the main thread and the wall time spent
// in them: every call but a listener's is a round trip to the server.
class CountedObjects final : public platform::audio::AudioObjects {
public:
    // The constructing thread counts as the main one, so this must be made there. `inner` is kept
    // by reference and has to outlive this object.
    explicit CountedObjects(platform::audio::AudioObjects& inner) : m_inner(inner), m_main(std::this_thread::get_id())
    {}

    int calls = 0;
    qint64 nanoseconds = 0;

    bool hasProperty(ObjectID object, const PropertyAddress& address) override
    {
        return count([&] { return m_inner.hasProperty(object, address); });
    }
    Status isPropertySettable(ObjectID object, const PropertyAddress& address, bool& settable) override
    {
        return count([&] { return m_inner.isPropertySettable(object, address, settable); });
    }
    Status propertyDataSize(ObjectID object, const PropertyAddress& address, quint32& size) override
    {
        return count([&] { return m_inner.propertyDataSize(object, address, size); });
    }
    Status propertyData(ObjectID object, const PropertyAddress& address, quint32& ioSize, PropertyData& data) override
    {
        return count([&] { return m_inner.propertyData(object, address, ioSize, data); });
    }
    Status setPropertyData(
        ObjectID object, const PropertyAddress& address, quint32 size, const PropertyData& data) override
    {
        return count([&] { return m_inner.setPropertyData(object, address, size, data); });
    }
    Status addPropertyListener(ObjectID object, const PropertyAddress& address, const ListenerBlock& block) override
    {
        return m_inner.addPropertyListener(object, address, block);
    }
    Status removePropertyListener(ObjectID object, const PropertyAddress& address, const ListenerBlock& block) override
    {
        return m_inner.removePropertyListener(object, address, block);
    }
    QString errorText(Status status) const override { return m_inner.errorText(status); }

private:
    // Runs the call and gives back its answer unchanged. Other threads pass straight through, so
    // the two counters need no lock. The answer is held while the timer is read, so `Call` cannot
    // return void.
    template <typename Call>
    std::invoke_result_t<const Call&> count(const Call& call)
    {
        if (std::this_thread::get_id() != m_main)
            return call();
        QElapsedTimer timer;
        timer.start();
        const auto answer = call();
        nanoseconds += timer.nsecsElapsed();
        ++calls;
        return answer;
    }

    platform::audio::AudioObjects& m_inner;
    std::thread::id m_main;
};

void OneOutsideVolumeChange(benchmark::State& state)
{
    application();
    test::PrivatePulseServer pulse{QStringList{QStringLiteral("vesk_null_bench")}};
    if (!pulse.start()) {
        state.SkipWithError(pulse.error().toStdString().c_str());
        return;
    }
    platform::audio::PulseConnection::Options options;
    options.server = pulse.serverAddress();
    auto connection = std::make_shared<platform::audio::PulseConnection>(options);
    QElapsedTimer waited;
    waited.start();
    // Not being ready after 5 seconds is no error here; the wait for a current output further down
    // decides whether the run goes on.
    while (!connection->ready() && waited.elapsed() < 5000)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    platform::audio::PulseAudioObjects pulseObjects(connection);
    CountedObjects objects(pulseObjects);
    AudioHardware hardware(objects);
    platform::clock::SystemClock clock;
    platform::executor::ThreadPoolExecutor executor;
    QTemporaryDir home;
    auto defaults = platform::defaults::Defaults::isolated(home.filePath(QStringLiteral("defaults")));
    SoundOutput sound(clock, executor, *defaults, hardware);
    sound.startObserving();

    QEventLoop loop;
    // Turns the event loop until `done` holds or 5 seconds have passed, and gives whether it holds
    // at the end. The condition is tested on audioChanged, not polled, so it must depend on state
    // which that signal announces.
    const auto runUntil = [&](const std::function<bool()>& done) {
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        const auto check = QObject::connect(&sound, &SoundOutput::audioChanged, &loop, [&] {
            if (done())
                loop.quit();
        });
        limit.start(5000);
        // Tested before the loop starts: if the state is already right, no further signal may
        // come, and the loop would sit out the whole limit.
        if (!done())
            loop.exec();
        // The lambda refers to this call's `done` while `sound` and `loop` live on, so the
        // connection must not outlast the call.
        QObject::disconnect(check);
        return done();
    };
    if (!runUntil([&] { return sound.audio().current.has_value(); })) {
        state.SkipWithError("the sound output never saw the null sink");
        return;
    }

    const std::string pactl =
        "pactl --server=" + pulse.serverAddress().toStdString() + " set-sink-volume vesk_null_bench ";
    objects.calls = 0;
    objects.nanoseconds = 0;
    int step = 0;
    for (auto _ : state) {
        // Runs from 20 to 79 and starts over: step 59 gives 79, step 60 gives 20. Neighbouring
        // steps differ, so the old level cannot pass for the new one.
        const int percent = 20 + (step++ % 60);
        const std::string command = pactl + std::to_string(percent) + "%";
        const double cpuBefore = threadCPUSeconds();
        // pactl runs beside the main thread, whose time alone is measured.
        std::thread outside([command] { std::system(command.c_str()); });
        // The tolerance is half of one percent step: when 21 % follows 20 %, the old 0.20 is 0.01
        // away and does not count, while a small rounding of the level does no harm.
        const bool shown =
            runUntil([&] { return sound.audio().volume && std::abs(*sound.audio().volume - percent / 100.0) < 0.005; });
        const double cpuUsed = threadCPUSeconds() - cpuBefore;
        // Joined before the result is looked at: destroying a joinable thread would end the
        // process, and one pactl must finish before the next starts.
        outside.join();
        if (!shown) {
            state.SkipWithError("the new level never showed");
            // SkipWithError does not leave the loop by itself.
            break;
        }
        state.SetIterationTime(cpuUsed);
    }
    // At least 1, so that the divisions hold even when no change was counted. 1200 calls over 200
    // changes, for instance, are reported as 6.
    const double changes = double(std::max<int64_t>(1, state.iterations()));
    state.counters["server_calls"] = double(objects.calls) / changes;
    state.counters["in_calls_us"] = double(objects.nanoseconds) / 1e3 / changes;
}
BENCHMARK(OneOutsideVolumeChange)
    ->Iterations(200)
    ->Repetitions(5)
    ->UseManualTime()
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

} // namespace
