// The built Live Music helper's CPU time over 60 s with the player shown while mpv plays a track,
// side by side with the same 60 s once the track is paused. All on private servers: an X server
// with openbox, a session bus with mpv's MPRIS script, and a sound server with a null sink.
#include "app/desktop-music/DesktopMusicStore.h"
#include "app/desktop-music/PlayerFootprint.h"
#include "app/panel/MusicSourceSelection.h"
#include "shared/VeskSnapshot.h"
#include "tests/music/PlayerFiles.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestServers.h"

#include "bench/PrivateDesktop.h"
#include "bench/ProcessFigures.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <chrono>
#include <thread>

namespace {

using namespace vesk;
using Key = DesktopMusicStore::Key;

const QString helper = QStringLiteral(VESK_BUNDLE_DIR "/lib/tallowmere/tallowmere-live-music");

bool write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool waitFor(const std::function<bool()>& done, int seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

void BM_HelperCpuPlayingThenPaused(benchmark::State& state)
{
    static int argc = 1;
    static char name[] = "DesktopPlayerCpuBench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);

    const QString script = test::mprisScript();
    if (script.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("mpv")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("playerctl")).isEmpty()) {
        state.SkipWithError("mpv, mpv-mpris or playerctl is missing");
        return;
    }
    // A home of its own, which the helper and mpv inherit; mpv is the desktop's music player.
    test::TestEnvironment home;
    qunsetenv("TALLOWMERE_SIMULATE");
    write(home.configHome() + QStringLiteral("/mimeapps.list"), "[Default Applications]\naudio/mpeg=mpv.desktop\n");
    const QString track = home.home() + QStringLiteral("/tone.wav");
    write(track,
        test::toneWav(600, QStringLiteral("Tone Song"), QStringLiteral("Test Artist"), QStringLiteral("Test Album")));

    bench::PrivateDesktop desktop;
    if (const QString error = desktop.start(); !error.isEmpty()) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }

    QProcess mpv;
    mpv.start(QStringLiteral("mpv"),
        {QStringLiteral("--no-config"), QStringLiteral("--script=") + script, QStringLiteral("--no-video"),
            QStringLiteral("--ao=pulse"), QStringLiteral("--no-terminal"), QStringLiteral("--loop"), track});
    const auto playerctl = [](const QString& command) {
        QProcess p;
        p.start(QStringLiteral("playerctl"), {QStringLiteral("-p"), QStringLiteral("mpv"), command});
        p.waitForFinished(5000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    };
    if (!mpv.waitForStarted() || !waitFor([&] { return playerctl(QStringLiteral("status")) == "Playing"; }, 10)) {
        state.SkipWithError("mpv did not start playing");
        return;
    }

    DesktopMusicStore store(VeskSnapshot::file(QStringLiteral(VESK_APP_GROUP)));
    store.write(MusicSourceSelection{MusicSource::appleMusic, true}, Key::musicSourceSelection);
    store.write(true, Key::enabled);
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(helper, {});
    if (!process.waitForStarted(5000)
        || !waitFor([&] { return store.read<PlayerFootprint>(Key::footprint).has_value(); }, 10)) {
        state.SkipWithError("the helper showed no window");
        return;
    }
    const qint64 pid = process.processId();
    const auto cpuOver = [&](int seconds) {
        const double before = bench::cpuSeconds(pid);
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        return bench::cpuSeconds(pid) - before;
    };
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::seconds(5)); // connected and settled
        const double playing = cpuOver(60);
        playerctl(QStringLiteral("pause"));
        std::this_thread::sleep_for(std::chrono::seconds(5));
        const double paused = cpuOver(60);
        state.counters["playing_cpu_s_over_60s"] = playing;
        state.counters["paused_cpu_s_over_60s"] = paused;
        state.counters["playing_percent_of_core"] = playing / 60 * 100;
        state.counters["paused_percent_of_core"] = paused / 60 * 100;
        state.counters["still_running"] = process.state() == QProcess::Running;
    }
    store.write(false, Key::enabled);
    process.waitForFinished(10000);
    mpv.kill();
    mpv.waitForFinished();
}
BENCHMARK(BM_HelperCpuPlayingThenPaused)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
