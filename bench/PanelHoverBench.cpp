// The whole main program with the notch panel opened by hovering and the pointer resting on it,
// nothing else changing: its wake-ups a second and its CPU, beside `top -d 1` running in the same
// window. Once as the panel follows the pointer now (resting until the pointer leaves), and once
// with the window never marked as under the pointer, so that the exit monitor looks every 0.05 s
// as it always did before. Wake-ups are counted for the main thread and for all threads, with a
// private session bus and sound server, and once more with the panel closed.
#include "app/notch/NotchCommands.h"
#include "app/notch/NotchPlacement.h"
#include "app/notch/QuickPanelController.h"
#include "app/notch/QuickPanelWindow.h"
#include "app/shell/VeskApp.h"
#include "bench/InProcessProgram.h"
#include "bench/ProcessFigures.h"
#include "tests/support/TestServers.h"

#include <QCursor>
#include <cstdio>
#include <QProcess>

namespace {

using namespace vesk;

constexpr int window = 30;

// Times the main thread went to sleep and woke again, so far; and of those, the times it was
// put aside while it still had work, which a loaded machine adds.
double mainThreadSwitches(const char* field)
{
    return bench::statusKB(QStringLiteral("/proc/self/task/%1/status").arg(::getpid()), field);
}
double wakeUps()
{
    return mainThreadSwitches("voluntary_ctxt_switches") + mainThreadSwitches("nonvoluntary_ctxt_switches");
}

// The program with a session bus and a sound server of its own, as on a desktop.
bench::Program& programWithServers()
{
    return bench::program([] {
        static test::PrivateBus bus;
        static test::PrivatePulseServer pulse{QStringList{QStringLiteral("vesk_null_hover")}};
        if (bus.start())
            bus.exportEnvironment();
        if (pulse.start())
            pulse.exportEnvironment();
    });
}

// The process's wake-ups so far: in all (threads that ended included) and by thread.
struct Woken {
    double all = bench::ownWakeUps();
    bench::ThreadWakeUps threads = bench::ThreadWakeUps::of(::getpid());
};

// All threads' wake-ups a second since `before`, and each living thread's by name on the error stream.
void reportThreads(benchmark::State& state, const char* what, const Woken& before)
{
    for (const auto& [name, count] : bench::ThreadWakeUps::of(::getpid()).since(before.threads))
        std::fprintf(stderr, "%s: %s %.2f/s\n", what, qPrintable(name), count / window);
    state.counters["all_threads_wakeups_per_s"] = (bench::ownWakeUps() - before.all) / window;
}

void measureHovering(benchmark::State& state, bool markedUnderPointer)
{
    bench::Program& p = programWithServers();
    if (!p.main) {
        state.SkipWithError("the main program did not start");
        return;
    }
    NotchPlacement& placement = p.main->app()->quickPanel().placement();
    placement.show(std::nullopt, std::nullopt);
    bench::cpuOver(1);
    QuickPanelWindow* panel = placement.window();
    if (!panel || !panel->isVisible()) {
        state.SkipWithError("the panel did not open");
        return;
    }
    QCursor::setPos(panel->geometry().center());
    bench::cpuOver(1);
    // Unmarked before the monitor starts, so that it never rests.
    if (!markedUnderPointer)
        panel->setAttribute(Qt::WA_UnderMouse, false);
    p.main->app()->quickPanel().commands().togglePin(); // back to hovering, as the pointer opened it
    bench::cpuOver(3);
    if (placement.mode() != NotchPlacement::Mode::hovering) {
        state.SkipWithError("the panel is not hovering under the pointer");
        return;
    }

    QProcess top;
    if (!bench::startTop(top)) {
        state.SkipWithError("top did not start");
        return;
    }
    bench::cpuOver(1);
    const double topBefore = bench::cpuSeconds(top.processId());
    const double wokenBefore = wakeUps();
    const Woken allWokenBefore;
    const double preemptedBefore = mainThreadSwitches("nonvoluntary_ctxt_switches");
    for (auto _ : state) {
        const double cpu = bench::cpuOver(window);
        state.SetIterationTime(window);
        const double topCpu = bench::cpuSeconds(top.processId()) - topBefore;
        state.counters["wakeups_per_s"] = (wakeUps() - wokenBefore) / window;
        reportThreads(state, markedUnderPointer ? "resting" : "polling", allWokenBefore);
        state.counters["preempted_per_s"] =
            (mainThreadSwitches("nonvoluntary_ctxt_switches") - preemptedBefore) / window;
        state.counters["cpu_percent"] = 100 * cpu / window;
        state.counters["top_cpu_percent"] = 100 * topCpu / window;
        state.counters["times_top"] = topCpu > 0 ? cpu / topCpu : 0;
    }
    top.kill();
    top.waitForFinished();
    if (placement.mode() != NotchPlacement::Mode::hovering)
        state.SkipWithError("the panel closed while the pointer rested on it");
    placement.close();
    bench::cpuOver(1);
}

void HoveredPanelResting(benchmark::State& state)
{
    measureHovering(state, true);
}

void HoveredPanelPolling(benchmark::State& state)
{
    measureHovering(state, false);
}

// The panel closed and nothing changing: all threads' wake-ups a second.
void ClosedPanel(benchmark::State& state)
{
    bench::Program& p = programWithServers();
    if (!p.main) {
        state.SkipWithError("the main program did not start");
        return;
    }
    p.main->app()->quickPanel().placement().close();
    bench::cpuOver(3);
    const Woken wokenBefore;
    for (auto _ : state) {
        const double cpu = bench::cpuOver(window);
        state.SetIterationTime(window);
        reportThreads(state, "closed", wokenBefore);
        state.counters["cpu_percent"] = 100 * cpu / window;
    }
}

BENCHMARK(HoveredPanelPolling)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(HoveredPanelResting)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(ClosedPanel)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    const int result = vesk::bench::runBenchmarks(argc, argv);
    vesk::bench::endProgram();
    return result;
}
