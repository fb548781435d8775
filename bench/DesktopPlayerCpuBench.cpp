// The built Live Music helper's CPU time while mpv plays a track with a cover, in the Mini and the
// Sleeve layout side by side, then the same once the track is paused. The layouts take turns (two
// 30 s windows each, switched through the store as the menu does) and each figure is their sum over
// 60 s. All on private servers: an X server with openbox, a session bus with mpv's MPRIS script, and
// a sound server with a null sink. TALLOWMERE_HELPER may name another build of the helper.
// Goal: Sleeve at most Mini's cost.
#include "app/desktop-music/DesktopMusicLayout.h"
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
#include <cstdlib>
#include <thread>
#include <utility>

namespace {

using namespace vesk;
using Key = DesktopMusicStore::Key;

QString helper()
{
    const QByteArray other = qgetenv("TALLOWMERE_HELPER");
    return other.isEmpty() ? QStringLiteral(VESK_BUNDLE_DIR "/lib/tallowmere/tallowmere-live-music")
                           : QString::fromLocal8Bit(other);
}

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
    const QString album = home.home() + QStringLiteral("/album");
    QDir().mkpath(album);
    const QString track = album + QStringLiteral("/tone.wav");
    write(track,
        test::toneWav(600, QStringLiteral("Tone Song"), QStringLiteral("Test Artist"), QStringLiteral("Test Album")));
    write(album + QStringLiteral("/cover.jpg"), test::solidJpeg(900));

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
    store.write(DesktopMusicLayout::vertical, Key::layout);
    store.write(true, Key::enabled);
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(helper(), {});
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
    const auto inTurns = [&] {
        double mini = 0, sleeve = 0;
        for (int turn = 0; turn < 2; ++turn)
            for (const DesktopMusicLayout layout : {DesktopMusicLayout::vertical, DesktopMusicLayout::sleeve}) {
                store.write(layout, Key::layout);
                std::this_thread::sleep_for(std::chrono::seconds(3)); // laid out again and settled
                (layout == DesktopMusicLayout::sleeve ? sleeve : mini) += cpuOver(30);
            }
        return std::pair{mini, sleeve};
    };
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::seconds(5)); // connected and settled
        const auto [miniPlaying, sleevePlaying] = inTurns();
        playerctl(QStringLiteral("pause"));
        const auto [miniPaused, sleevePaused] = inTurns();
        state.counters["mini_playing_percent_of_core"] = miniPlaying / 60 * 100;
        state.counters["sleeve_playing_percent_of_core"] = sleevePlaying / 60 * 100;
        state.counters["mini_paused_percent_of_core"] = miniPaused / 60 * 100;
        state.counters["sleeve_paused_percent_of_core"] = sleevePaused / 60 * 100;
        state.counters["sleeve_over_mini_playing"] = sleevePlaying / miniPlaying;
        state.counters["still_running"] = process.state() == QProcess::Running;
        double load[3] = {};
        if (::getloadavg(load, 3) > 0)
            state.counters["load_average_1min"] = load[0];
    }
    store.write(false, Key::enabled);
    process.waitForFinished(10000);
    mpv.kill();
    mpv.waitForFinished();
}
BENCHMARK(BM_HelperCpuPlayingThenPaused)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
