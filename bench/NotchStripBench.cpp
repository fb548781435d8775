// The whole main program's CPU over a minute while the notch strip shows nothing, and while it shows
// a running timer (one redraw a second). It runs on the current X display, or on a private Xvfb
// started through xvfb-run when there is none, with settings and data in a folder of its own.
#include "app/focus/FocusCycleController.h"
#include "app/notch/NotchBridge.h"
#include "app/notch/QuickPanelController.h"
#include "app/notch/QuickPanelWindow.h"
#include "app/shell/MainProgram.h"
#include "app/shell/VeskApp.h"
#include "app/shell/VeskModel.h"
#include "platform/services/Services.h"
#include "platform/services/UnixSignals.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <ctime>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

using namespace vesk;

constexpr int window = 60;

double processSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The CPU the process spent while its event loop ran for `seconds`.
double cpuOver(int seconds)
{
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    const double before = processSeconds();
    loop.exec();
    return processSeconds() - before;
}

struct Program {
    QTemporaryDir home;
    std::unique_ptr<QApplication> application;
    std::unique_ptr<MainProgram> main;
};

Program& program()
{
    static Program p = [] {
        Program made;
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
            const QString path = made.home.filePath(QString::fromLatin1(name));
            QDir().mkpath(path);
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            qputenv(name, path.toUtf8());
        }
        platform::preferX11();
        static int argc = 1;
        static char name[] = "NotchStripBench";
        static char* argv[] = {name, nullptr};
        made.application = std::make_unique<QApplication>(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        // Without the dashboard, as the login item starts it.
        made.main =
            std::make_unique<MainProgram>(MainProgram::Environment{platform::Services::fromEnvironment(), true, {}});
        if (made.main->start())
            cpuOver(3); // start-up reads settle
        else
            made.main.reset();
        return made;
    }();
    return p;
}

NotchBridge* strip(benchmark::State& state)
{
    VeskApp* app = program().main ? program().main->app() : nullptr;
    QuickPanelWindow* window = app ? app->quickPanel().bridgeWindow() : nullptr;
    NotchBridge* view = window && window->isVisible() ? window->findChild<NotchBridge*>() : nullptr;
    if (!view)
        state.SkipWithError("the notch strip is not on screen");
    return view;
}

void measure(benchmark::State& state)
{
    for (auto _ : state) {
        const double cpu = cpuOver(window);
        state.SetIterationTime(window);
        state.counters["cpu_s"] = cpu;
        state.counters["cpu_percent"] = 100 * cpu / window;
    }
}

void NothingShown(benchmark::State& state)
{
    NotchBridge* view = strip(state);
    if (!view)
        return;
    if (view->row() != NotchBridge::Row::idle || view->island() || view->ticking()) {
        state.SkipWithError("the strip is not idle");
        return;
    }
    measure(state);
}

void LiveTimerShown(benchmark::State& state)
{
    NotchBridge* view = strip(state);
    if (!view)
        return;
    program().main->app()->model().focusCycle().startTimer(30);
    if (view->row() != NotchBridge::Row::timer || !view->ticking()) {
        state.SkipWithError("the strip does not show the timer");
        return;
    }
    measure(state);
    program().main->app()->model().focusCycle().stop();
}

BENCHMARK(NothingShown)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(LiveTimerShown)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    // Without a display, once more under a private X server.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && !qEnvironmentVariableIsSet("VESK_BENCH_XVFB")) {
        qputenv("VESK_BENCH_XVFB", "1");
        std::vector<char*> wrapped{const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
            const_cast<char*>("-screen 0 1512x982x24 -nolisten tcp")};
        for (int i = 0; i < argc; ++i)
            wrapped.push_back(argv[i]);
        wrapped.push_back(nullptr);
        execvp("xvfb-run", wrapped.data());
        perror("xvfb-run");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
