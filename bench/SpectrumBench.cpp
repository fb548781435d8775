// The live spectrum's costs. Over 60 s of mpv playing a tone into a null sink of a private sound
// server: the CPU time of our service (one consumer, the real tap, a tick on each of its frames, 17 bands),
// read from /proc, beside cava doing the same work on the same audio (17 bars, 20 frames a second,
// the sink's monitor, raw output to /dev/null; its shipped configuration otherwise). The players run
// detached, so that no pipe or exit notifier of theirs sits in our event loop's poll: our figure is the
// service's alone. And the median of one frame-file exchange step.
#include "app/music/MusicSpectrum.h"
#include "app/music/SpectrumExchange.h"
#include "app/shell/readings/AudioHardware.h"
#include "platform/audio/SimulatedAudio.h"
#include "platform/audio/SimulatedProcessTaps.h"
#include "platform/audio/linux/PulseAudioObjects.h"
#include "platform/audio/linux/PulseConnection.h"
#include "platform/audio/linux/PulseProcessTaps.h"
#include "platform/clock/ManualClock.h"
#include "platform/clock/SystemClock.h"
#include "platform/executor/ThreadPoolExecutor.h"
#include "shared/Json.h"
#include "tests/support/TestServers.h"

#include "bench/ProcessFigures.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <signal.h>
#include <unistd.h>

namespace {

using namespace vesk;
using bench::cpuSeconds;
using bench::statusKB;

QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "SpectrumBench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// The main thread's share.
double mainThreadSeconds()
{
    return cpuSeconds(QStringLiteral("/proc/%1/task/%1/stat").arg(::getpid()));
}

// How often the main thread has gone to sleep and been woken so far.
double mainThreadWakes()
{
    return statusKB(QStringLiteral("/proc/%1/task/%1/status").arg(::getpid()), "voluntary_ctxt_switches");
}

// Runs the event loop, sleeping between events, for `milliseconds` or until `until` holds. Only a
// wait with a condition polls it, so a measured wait wakes for the service alone.
void runFor(int milliseconds, const std::function<bool()>& until = {})
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (until())
            loop.quit();
    });
    if (until)
        poll.start(100);
    loop.exec();
}

// A data home of this run's own, so copies of the benchmark running at once, or a program of the
// user's, never meet in one frame file.
class OwnDataHome {
public:
    OwnDataHome() : m_old(qgetenv("XDG_DATA_HOME")) { qputenv("XDG_DATA_HOME", m_home.path().toUtf8()); }
    ~OwnDataHome()
    {
        if (m_old.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", m_old);
    }
    OwnDataHome(const OwnDataHome&) = delete;
    OwnDataHome& operator=(const OwnDataHome&) = delete;

private:
    QTemporaryDir m_home;
    QByteArray m_old;
};

// Starts a program of its own, with its output going to `errors`; its process id, or 0.
qint64 startDetached(const QString& program, const QStringList& arguments, const QProcessEnvironment& env,
    const QString& errors = QProcess::nullDevice())
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(errors);
    qint64 pid = 0;
    return process.startDetached(&pid) ? pid : 0;
}

bool runs(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), 0) == 0;
}

void stop(qint64 pid)
{
    if (pid <= 0)
        return;
    ::kill(pid_t(pid), SIGTERM);
    for (int i = 0; i < 300 && runs(pid); ++i)
        ::usleep(10000);
    if (runs(pid))
        ::kill(pid_t(pid), SIGKILL);
}

void SixtySecondsBesideCava(benchmark::State& state)
{
    application();
    const OwnDataHome home;
    if (QStandardPaths::findExecutable(QStringLiteral("cava")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("mpv")).isEmpty()) {
        state.SkipWithError("cava or mpv is missing");
        return;
    }
    test::PrivatePulseServer pulse{QStringList{QStringLiteral("vesk_null_bench")}};
    if (!pulse.start()) {
        state.SkipWithError(pulse.error().toStdString().c_str());
        return;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PULSE_SERVER"), pulse.serverAddress());
    const qint64 mpv = startDetached(QStringLiteral("mpv"),
        {QStringLiteral("--no-config"), QStringLiteral("--no-video"), QStringLiteral("--ao=pulse"),
            QStringLiteral("--no-terminal"), QStringLiteral("av://lavfi:sine=frequency=1000:duration=600")},
        env);

    QTemporaryDir folder;
    QFile config(folder.filePath(QStringLiteral("cava.conf")));
    config.open(QIODevice::WriteOnly);
    config.write("[general]\nbars = 17\nframerate = 20\n[input]\nmethod = pulse\nsource = vesk_null_bench.monitor\n"
                 "[output]\nmethod = raw\nraw_target = /dev/null\ndata_format = binary\n");
    config.close();
    const QString cavaErrors = folder.filePath(QStringLiteral("cava.err"));
    const qint64 cava =
        startDetached(QStringLiteral("cava"), {QStringLiteral("-p"), config.fileName()}, env, cavaErrors);

    platform::audio::PulseConnection::Options options;
    options.server = pulse.serverAddress();
    auto connection = std::make_shared<platform::audio::PulseConnection>(options);
    platform::audio::PulseAudioObjects objects(connection);
    AudioHardware hardware(objects);
    platform::audio::PulseProcessTaps taps(connection);
    platform::clock::SystemClock clock;
    platform::executor::ThreadPoolExecutor control(1);
    const qint32 player = qint32(mpv);
    MusicSpectrum spectrum(MusicSpectrum::Platform{
        clock, hardware, taps, control, [player](MusicSource) {
            return std::optional<MusicSpectrum::Player>(MusicSpectrum::Player{player, true, {}});
        }});
    const QUuid view = QUuid::createUuid();

    for (auto _ : state) {
        spectrum.observe(view, true, MusicSource::appleMusic);
        runFor(
            10000, [&] { return spectrum.state() == MusicSpectrum::State::listening && spectrum.levels()[9] > 0.5f; });
        if (spectrum.state() != MusicSpectrum::State::listening || !runs(cava)) {
            QFile errors(cavaErrors);
            errors.open(QIODevice::ReadOnly);
            const std::string why = "the spectrum (" + std::string(rawValue(spectrum.state())) + ") or cava ("
                + errors.readAll().toStdString() + ") did not start listening";
            state.SkipWithError(why.c_str());
            break;
        }
        const double oursBefore = cpuSeconds(::getpid());
        const double mainBefore = mainThreadSeconds();
        const double wakesBefore = mainThreadWakes();
        const double cavaBefore = cpuSeconds(cava);
        runFor(60000);
        const double ours = cpuSeconds(::getpid()) - oursBefore;
        const double theirs = cpuSeconds(cava) - cavaBefore;
        state.counters["ours_cpu_s"] = ours;
        state.counters["ours_main_thread_cpu_s"] = mainThreadSeconds() - mainBefore;
        state.counters["ours_main_thread_wakes_per_s"] = (mainThreadWakes() - wakesBefore) / 60;
        state.counters["cava_cpu_s"] = theirs;
        state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
        state.counters["band9"] = spectrum.levels()[9];
        spectrum.observe(view, false, MusicSource::appleMusic);
    }
    control.waitForDone();
    stop(cava);
    stop(mpv);
}
BENCHMARK(SixtySecondsBesideCava)->Iterations(1)->Unit(benchmark::kSecond);

void ExchangeStep(benchmark::State& state)
{
    QTemporaryDir folder;
    platform::clock::ManualClock clock;
    const auto exchange = SpectrumExchange::open(folder.filePath(QStringLiteral("frame")), clock);
    ProcessSpectrumTap::Snapshot snapshot;
    snapshot.levels.fill(0.5f);
    snapshot.status = QStringLiteral("listening");
    std::vector<double> steps;
    steps.reserve(1 << 20);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(exchange->publishOrRead(snapshot, 4242));
        steps.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(steps.begin(), steps.begin() + long(steps.size() / 2), steps.end());
    state.counters["median_ns"] = steps[steps.size() / 2];
}
BENCHMARK(ExchangeStep);

// One tick of the service's own work as publisher, on the manual clock with a simulated tap: what
// the loop costs apart from waking the main thread 20 times a second.
void ServiceTick(benchmark::State& state)
{
    application();
    const OwnDataHome home;
    platform::clock::ManualClock clock;
    platform::audio::SimulatedAudio audio;
    audio.setDefaultOutput(audio.addDevice(QStringLiteral("out"), QStringLiteral("Out")));
    AudioHardware hardware(audio);
    platform::audio::SimulatedProcessTaps taps;
    taps.addProcess(77);
    platform::executor::ThreadPoolExecutor control(1);
    MusicSpectrum spectrum(
        MusicSpectrum::Platform{clock, hardware, taps, control, [](MusicSource) {
                                    return std::optional<MusicSpectrum::Player>(MusicSpectrum::Player{77, true, {}});
                                }});
    spectrum.observe(QUuid::createUuid(), true, MusicSource::appleMusic);
    clock.advance(0);
    control.waitForDone();
    for (auto _ : state)
        clock.advance(0.05);
    // Nothing plays into the simulated tap, so after 10 s it is quiet.
    if (spectrum.state() != MusicSpectrum::State::listening && spectrum.state() != MusicSpectrum::State::quiet)
        state.SkipWithError(("the simulated tap did not listen: " + std::string(rawValue(spectrum.state()))).c_str());
    control.waitForDone();
}
BENCHMARK(ServiceTick);

} // namespace
