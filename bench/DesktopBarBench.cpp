// The Desktop Bar on a private X server with openbox, beside tint2 with a launcher and a taskbar:
// the whole main program's CPU and wake-ups over a minute with the bar shown and with it off, and
// tint2's over the same minute; the same with the bar's default tiles while mpv plays over MPRIS,
// beside tint2 with its launcher, taskbar, battery and clock. Then, over 40 managed windows, the
// full-screen look against `wmctrl -l -G` and the apps tile's list (15 applications) against
// `wmctrl -l -p -x` listing the same windows.
#include "app/bar/DesktopBarController.h"
#include "app/bar/DesktopBarApp.h"
#include "app/bar/DesktopBarPanel.h"
#include "app/notch/QuickPanelController.h"
#include "app/panel/PanelServices.h"
#include "app/pet/PetFullScreen.h"
#include "app/shell/VeskApp.h"
#include "app/shell/VeskModel.h"
#include "bench/InProcessProgram.h"
#include "bench/Median.h"
#include "bench/PlayingMpv.h"
#include "bench/PrivateDesktop.h"
#include "bench/ProcessFigures.h"
#include "platform/screens/Screens.h"
#include "platform/defaults/Defaults.h"
#include "platform/screens/linux/LinuxScreens.h"
#include "platform/windows/linux/X11ClientWindows.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace vesk;

constexpr int window = 60;       // seconds measured
constexpr int applications = 15; // of the apps tile's 40 windows

// tint2 along the bottom with `items`: L a launcher of one application, T the taskbar, B the
// battery, C the clock.
bool startTint2(QProcess& tint2, const QByteArray& items)
{
    const QString config = qEnvironmentVariable("HOME") + QStringLiteral("/tint2rc");
    QFile file(config);
    QStringList apps = QDir(QStringLiteral("/usr/share/applications")).entryList({QStringLiteral("*.desktop")});
    if (apps.isEmpty() || !file.open(QIODevice::WriteOnly))
        return false;
    file.write("panel_items = " + items
        + "\npanel_position = bottom center horizontal\npanel_size = 100% 40\n"
          "launcher_item_app = /usr/share/applications/"
        + apps.front().toUtf8() + "\ntaskbar_mode = single_desktop\n");
    file.close();
    tint2.setStandardOutputFile(QProcess::nullDevice());
    tint2.setStandardErrorFile(QProcess::nullDevice());
    tint2.start(QStringLiteral("tint2"), {QStringLiteral("-c"), config});
    return tint2.waitForStarted();
}

bench::Program* barProgram(benchmark::State& state)
{
    return bench::programOnDesktop(state, [] {
        // The apps tile's applications, installed before the program reads the entries.
        const QString entries = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications");
        QDir().mkpath(entries);
        for (int i = 0; i < applications; ++i) {
            QFile entry(entries + QStringLiteral("/bench-app-%1.desktop").arg(i));
            if (entry.open(QIODevice::WriteOnly))
                entry.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=Bench App %1\nExec=xmessage\n"
                                           "StartupWMClass=benchapp%1\n")
                                .arg(i)
                                .toUtf8());
        }
    });
}

// The bar's added CPU and wake-ups (shown minus off) beside tint2 showing `items` over both minutes.
void barBesideTint2(benchmark::State& state, DesktopBarController& bar, const QByteArray& items)
{
    QProcess tint2;
    if (!startTint2(tint2, items)) {
        state.SkipWithError("tint2 did not start");
        return;
    }
    bench::cpuOver(3);
    const auto measure = [&](double* cpu, double* woken, double* tintCpu, double* tintWoken) {
        // tint2's time from the scheduler: an idle peer's clock ticks round to 0 or 10 ms a minute.
        const double tintBefore = bench::scheduledSeconds(tint2.processId());
        const double tintWokenBefore = bench::wakeUps(tint2.processId());
        const double wokenBefore = bench::ownWakeUps();
        *cpu = bench::cpuOver(window);
        *woken = bench::ownWakeUps() - wokenBefore;
        *tintCpu = bench::scheduledSeconds(tint2.processId()) - tintBefore;
        *tintWoken = bench::wakeUps(tint2.processId()) - tintWokenBefore;
    };
    for (auto _ : state) {
        double offCpu = 0, offWoken = 0, tintOffCpu = 0, tintOffWoken = 0;
        bar.setEnabled(false);
        bench::cpuOver(2);
        measure(&offCpu, &offWoken, &tintOffCpu, &tintOffWoken);
        bar.setEnabled(true);
        bench::cpuOver(3);
        if (!bar.window() || !bar.window()->isVisible()) {
            state.SkipWithError("the bar is not shown");
            return;
        }
        double onCpu = 0, onWoken = 0, tintCpu = 0, tintWoken = 0;
        measure(&onCpu, &onWoken, &tintCpu, &tintWoken);
        state.SetIterationTime(2 * window);
        state.counters["bar_cpu_percent"] = 100 * (onCpu - offCpu) / window;
        state.counters["bar_wakeups_per_s"] = (onWoken - offWoken) / window;
        state.counters["tint2_cpu_percent"] = 100 * (tintCpu + tintOffCpu) / (2 * window);
        state.counters["tint2_wakeups_per_s"] = (tintWoken + tintOffWoken) / (2 * window);
    }
    tint2.kill();
    tint2.waitForFinished();
}

void BarBesideTint2(benchmark::State& state)
{
    if (bench::Program* p = barProgram(state))
        barBesideTint2(state, p->main->app()->quickPanel().desktopBar(), "LT");
}

void BarTilesWithMusicBesideTint2(benchmark::State& state)
{
    bench::Program* p = barProgram(state);
    if (!p)
        return;
    bench::PlayingMpv mpv;
    if (const QString error = mpv.start(); !error.isEmpty()) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    VeskApp& app = *p->main->app();
    PanelServices& services = app.model().services();
    const bool playing = bench::runUntil(
        [&] {
            if (services.musicAccess() != MusicAccess::connected)
                services.connectMusic();
            return services.musicAccess() == MusicAccess::connected && services.playback().isPlaying;
        },
        20);
    if (!playing) {
        state.SkipWithError("the program never saw mpv play");
        return;
    }
    DesktopBarController& bar = app.quickPanel().desktopBar();
    barBesideTint2(state, bar, "LTBC");
}

// 40 managed windows, each an xmessage; `name` gives window i's resource name, or none.
struct ManyWindows {
    std::vector<std::unique_ptr<QProcess>> processes;

    explicit ManyWindows(const std::function<QString(int)>& name)
    {
        for (int i = 0; i < 40; ++i) {
            QStringList arguments{QStringLiteral("-geometry"), QStringLiteral("200x80+%1+%2").arg(20 * i).arg(10 * i),
                QStringLiteral("window %1").arg(i)};
            if (const QString given = name(i); !given.isEmpty())
                arguments = QStringList{QStringLiteral("-name"), given} + arguments;
            processes.push_back(std::make_unique<QProcess>());
            processes.back()->start(QStringLiteral("xmessage"), arguments);
        }
    }
    ~ManyWindows()
    {
        for (auto& process : processes) {
            process->kill();
            process->waitForFinished();
        }
    }
};

// `ours` against wmctrl with `arguments`, taken in turn 20 times: the medians and their ratio.
void besideWmctrl(benchmark::State& state, const std::function<void()>& ours, const QStringList& arguments)
{
    for (auto _ : state) {
        std::vector<double> own, theirs;
        for (int i = 0; i < 20; ++i) {
            QElapsedTimer t;
            t.start();
            ours();
            own.push_back(t.nsecsElapsed() / 1e6);
            QProcess wmctrl;
            t.restart();
            wmctrl.start(QStringLiteral("wmctrl"), arguments);
            wmctrl.waitForFinished();
            theirs.push_back(t.nsecsElapsed() / 1e6);
        }
        state.SetIterationTime(bench::median(own) / 1000);
        state.counters["ours_ms"] = bench::median(own);
        state.counters["wmctrl_ms"] = bench::median(theirs);
        state.counters["ratio"] = bench::median(own) / bench::median(theirs);
    }
}

void FullScreenLookBesideWmctrl(benchmark::State& state)
{
    if (!barProgram(state))
        return;
    const ManyWindows others([](int) { return QString(); });
    platform::windows::X11ClientWindows windows;
    auto defaults = platform::defaults::Defaults::isolated(qEnvironmentVariable("HOME") + QStringLiteral("/look"));
    platform::screens::LinuxScreens screens(*defaults);
    if (!bench::runUntil([&] { return windows.desktop().stacking.size() >= 40; }, 20)) {
        state.SkipWithError("the 40 windows did not all appear");
        return;
    }
    besideWmctrl(state, [&] { benchmark::DoNotOptimize(PetFullScreen::current(screens, windows)); },
        {QStringLiteral("-l"), QStringLiteral("-G")});
}

// The apps tile's list over 40 windows of 15 applications.
void AppsTileBesideWmctrl(benchmark::State& state)
{
    bench::Program* p = barProgram(state);
    if (!p)
        return;
    DesktopBarController& bar = p->main->app()->quickPanel().desktopBar();
    bar.setEnabled(true); // the list follows the windows while the bar shows
    const ManyWindows others([](int i) { return QStringLiteral("benchapp%1").arg(i % applications); });
    const auto listed = [&] {
        return std::count_if(bar.apps().begin(), bar.apps().end(),
            [](const DesktopBarApp& app) { return app.isRunning && app.id.startsWith(QStringLiteral("bench-app-")); });
    };
    if (!bench::runUntil([&] { return listed() == applications; }, 20)) {
        state.SkipWithError("the apps tile did not list the 15 applications");
        return;
    }
    besideWmctrl(state, [&] { bar.refreshApps(); }, {QStringLiteral("-l"), QStringLiteral("-p"), QStringLiteral("-x")});
}

BENCHMARK(BarBesideTint2)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BarTilesWithMusicBesideTint2)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(FullScreenLookBesideWmctrl)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(AppsTileBesideWmctrl)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The private desktop with openbox is the display; no xvfb-run around it.
    qputenv("VESK_BENCH_XVFB", "1");
    const int result = vesk::bench::runBenchmarks(argc, argv);
    vesk::bench::endProgramOnDesktop();
    return result;
}
