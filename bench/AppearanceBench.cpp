// What the desktop appearance costs the main thread at start: constructing the Linux backend on the
// session bus of the environment (run under dbus-run-session), with the gsettings tool in PATH.
#include "platform/appearance/linux/LinuxDesktopAppearance.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

void AppearanceConstruction(benchmark::State& state)
{
    int argc = 0;
    static QCoreApplication application(argc, nullptr);
    for (auto _ : state) {
        platform::appearance::LinuxDesktopAppearance appearance;
        benchmark::DoNotOptimize(appearance.colorScheme());
        state.PauseTiming();
        QCoreApplication::processEvents(); // lets the answers of this round land before the next
        state.ResumeTiming();
    }
}
BENCHMARK(AppearanceConstruction)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
