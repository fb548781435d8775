// The Desktop Bar on a private X server with openbox, beside tint2 with a launcher and a taskbar:
// the whole main program's CPU and wake-ups over a minute with the bar shown and with it off, and
// tint2's over the same minute. Then the full-screen look over 40 managed windows against
// `wmctrl -l -G` listing the same windows.
#include "app/bar/DesktopBarController.h"
#include "app/bar/DesktopBarPanel.h"
#include "app/notch/QuickPanelController.h"
#include "app/pet/PetFullScreen.h"
#include "app/shell/VeskApp.h"
#include "bench/InProcessProgram.h"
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
#include <memory>
#include <vector>

namespace {

using namespace vesk;

constexpr int window = 60; // seconds measured

bench::PrivateDesktop* desktop = nullptr;

// Sleeps and preemptions of every thread of a process so far.
double wakeUps(qint64 pid)
{
    double total = 0;
    for (const QString& task :
        QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString status = QStringLiteral("/proc/%1/task/%2/status").arg(pid).arg(task);
        total +=
            bench::statusKB(status, "voluntary_ctxt_switches") + bench::statusKB(status, "nonvoluntary_ctxt_switches");
    }
    return total;
}

// tint2 with a launcher of one application and a taskbar along the bottom.
bool startTint2(QProcess& tint2)
{
    const QString config = qEnvironmentVariable("HOME") + QStringLiteral("/tint2rc");
    QFile file(config);
    QStringList apps = QDir(QStringLiteral("/usr/share/applications")).entryList({QStringLiteral("*.desktop")});
    if (apps.isEmpty() || !file.open(QIODevice::WriteOnly))
        return false;
    file.write("panel_items = LT\npanel_position = bottom center horizontal\npanel_size = 100% 40\n"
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
    bench::Program& p = bench::program([] {
        desktop = new bench::PrivateDesktop;
        if (const QString error = desktop->start(); !error.isEmpty())
            qWarning("%s", qPrintable(error));
    });
    if (!p.main) {
        state.SkipWithError("the main program did not start");
        return nullptr;
    }
    return &p;
}

void BarBesideTint2(benchmark::State& state)
{
    bench::Program* p = barProgram(state);
    if (!p)
        return;
    DesktopBarController& bar = p->main->app()->quickPanel().desktopBar();
    QProcess tint2;
    if (!startTint2(tint2)) {
        state.SkipWithError("tint2 did not start");
        return;
    }
    bench::cpuOver(3);
    const qint64 own = QCoreApplication::applicationPid();
    const auto measure = [&](double* cpu, double* woken, double* tintCpu, double* tintWoken) {
        const double tintBefore = bench::cpuSeconds(tint2.processId());
        const double tintWokenBefore = wakeUps(tint2.processId());
        const double wokenBefore = wakeUps(own);
        *cpu = bench::cpuOver(window);
        *woken = wakeUps(own) - wokenBefore;
        *tintCpu = bench::cpuSeconds(tint2.processId()) - tintBefore;
        *tintWoken = wakeUps(tint2.processId()) - tintWokenBefore;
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

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void FullScreenLookBesideWmctrl(benchmark::State& state)
{
    bench::Program* p = barProgram(state);
    if (!p)
        return;
    std::vector<std::unique_ptr<QProcess>> others;
    for (int i = 0; i < 40; ++i) {
        auto other = std::make_unique<QProcess>();
        other->start(QStringLiteral("xmessage"),
            {QStringLiteral("-geometry"), QStringLiteral("200x80+%1+%2").arg(20 * i).arg(10 * i),
                QStringLiteral("window %1").arg(i)});
        others.push_back(std::move(other));
    }
    platform::windows::X11ClientWindows windows;
    auto defaults = platform::defaults::Defaults::isolated(qEnvironmentVariable("HOME") + QStringLiteral("/look"));
    platform::screens::LinuxScreens screens(*defaults);
    QElapsedTimer waited;
    waited.start();
    while (windows.desktop().stacking.size() < 40 && waited.elapsed() < 20000)
        bench::cpuOver(0.1);
    if (windows.desktop().stacking.size() < 40) {
        state.SkipWithError("the 40 windows did not all appear");
        return;
    }
    for (auto _ : state) {
        std::vector<double> ours, theirs;
        for (int i = 0; i < 20; ++i) {
            QElapsedTimer t;
            t.start();
            benchmark::DoNotOptimize(PetFullScreen::current(screens, windows));
            ours.push_back(t.nsecsElapsed() / 1e6);
            QProcess wmctrl;
            t.restart();
            wmctrl.start(QStringLiteral("wmctrl"), {QStringLiteral("-l"), QStringLiteral("-G")});
            wmctrl.waitForFinished();
            theirs.push_back(t.nsecsElapsed() / 1e6);
        }
        state.SetIterationTime(median(ours) / 1000);
        state.counters["ours_ms"] = median(ours);
        state.counters["wmctrl_ms"] = median(theirs);
        state.counters["ratio"] = median(ours) / median(theirs);
    }
    for (auto& other : others) {
        other->kill();
        other->waitForFinished();
    }
}

BENCHMARK(BarBesideTint2)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(FullScreenLookBesideWmctrl)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The private desktop with openbox is the display; no xvfb-run around it.
    qputenv("VESK_BENCH_XVFB", "1");
    const int result = vesk::bench::runBenchmarks(argc, argv);
    vesk::bench::endProgram();
    delete desktop;
    return result;
}
