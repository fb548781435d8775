// The camera mirror showing videotestsrc at 1280 × 720 and 30 frames a second for 60 s, through our
// pipeline (loaded from its module, as the program loads it) into the shown mirror on a private X
// server with openbox, while gst-launch-1.0 shows the same source through videoconvert ! ximagesink
// on the same display. Counters: the frames our mirror showed per second (presented or painted), and
// both processes' CPU seconds over the same 60 s.
// Goal: at least 29 frames a second shown, and our CPU at most 1.5 × gst-launch's.
#include "app/tools/camera/CameraMirror.h"
#include "app/tools/camera/CameraMirrorView.h"
#include "platform/camera/ModuleCamera.h"
#include "platform/camera/linux/CameraModule.h"
#include "platform/defaults/Defaults.h"
#include "platform/executor/SerialExecutor.h"
#include "platform/executor/ThreadPoolExecutor.h"
#include "platform/screens/linux/LinuxScreens.h"
#include "platform/windows/linux/LinuxWindows.h"
#include "tests/support/TestEnvironment.h"

#include "bench/PrivateDesktop.h"
#include "bench/ProcessFigures.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <unistd.h>

namespace {

using namespace vesk;

const char* const source = "videotestsrc is-live=true";
const char* const offers = "video/x-raw,width=1280,height=720,framerate=30/1";
// CAMERA_BENCH_SECONDS shortens the run for trials; the goal is measured over 60 s.
const int seconds = qEnvironmentVariableIntValue("CAMERA_BENCH_SECONDS") > 0
    ? qEnvironmentVariableIntValue("CAMERA_BENCH_SECONDS")
    : 60;

void BM_MirrorBesideGstLaunch(benchmark::State& state)
{
    static int argc = 1;
    static char name[] = "CameraMirrorBench";
    static char* argv[] = {name, nullptr};
    static bench::PrivateDesktop desktop;
    static const QString started = [] {
        // Starting the servers waits on an event loop; the real application comes after, on their display.
        QCoreApplication boot(argc, argv);
        return desktop.start();
    }();
    if (!started.isEmpty()) {
        state.SkipWithError(started.toStdString().c_str());
        return;
    }
    const QString launch = QStandardPaths::findExecutable(QStringLiteral("gst-launch-1.0"));
    if (launch.isEmpty()) {
        state.SkipWithError("gst-launch-1.0 is missing (gstreamer1.0-tools)");
        return;
    }
    static QApplication app(argc, argv);
    test::TestEnvironment home;

    for (auto _ : state) {
        auto defaults = platform::defaults::Defaults::isolated(home.makeFolder(QStringLiteral("defaults")));
        platform::screens::LinuxScreens screens{*defaults};
        platform::windows::LinuxWindows windows;
        platform::camera::ModuleCamera camera{
            platform::camera::module::fileName, QString::fromLatin1(source), QString::fromLatin1(offers)};
        platform::executor::ThreadPoolExecutor pool{1};
        platform::executor::SerialExecutor queue{pool};
        CameraMirror mirror{CameraMirror::Platform{camera, queue, screens, windows}};
        mirror.toggle(std::nullopt, std::nullopt);
        if (!mirror.view()) {
            state.SkipWithError("the mirror did not open");
            return;
        }
        int shown = 0;
        QObject::connect(mirror.view(), &CameraMirrorView::frameShown, [&shown] { ++shown; });

        QProcess peer;
        peer.start(launch,
            QString::fromLatin1(source).split(QLatin1Char(' '))
                + QStringList{QStringLiteral("!"), QString::fromLatin1(offers), QStringLiteral("!"),
                    QStringLiteral("videoconvert"), QStringLiteral("!"), QStringLiteral("ximagesink")});
        peer.waitForStarted(5000);

        // Both settle for two seconds before the measured window.
        QEventLoop loop;
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        loop.exec();
        const double oursBefore = bench::cpuSeconds(::getpid());
        const double peerBefore = bench::cpuSeconds(peer.processId());
        const int shownBefore = shown;
        QElapsedTimer wall;
        wall.start();
        QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        const double elapsed = wall.elapsed() / 1000.0;
        const double ours = bench::cpuSeconds(::getpid()) - oursBefore;
        const double theirs = bench::cpuSeconds(peer.processId()) - peerBefore;
        const int frames = shown - shownBefore;
        peer.kill();
        peer.waitForFinished(5000);
        mirror.close();
        QTimer::singleShot(500, &loop, &QEventLoop::quit);
        loop.exec();

        state.counters["frames_shown_per_s"] = frames / elapsed;
        state.counters["ours_cpu_s"] = ours;
        state.counters["gst_launch_cpu_s"] = theirs;
        state.counters["cpu_ratio"] = theirs > 0 ? ours / theirs : 0;
    }
}

} // namespace

BENCHMARK(BM_MirrorBesideGstLaunch)->Iterations(1)->Unit(benchmark::kSecond);
