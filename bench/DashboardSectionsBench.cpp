// The whole main program with the dashboard open for a minute on the network section, then on the
// processor section: its CPU beside `top -d 1 -b` running in the same window; and the time and the
// CPU one repaint of each section takes.
#include "app/dashboard/NetworkSection.h"
#include "app/dashboard/PerformanceSection.h"
#include "app/shell/DashboardWindow.h"
#include "app/shell/VeskApp.h"
#include "app/shell/VeskLifecycle.h"
#include "app/shell/VeskModel.h"
#include "bench/InProcessProgram.h"
#include "bench/ProcessFigures.h"

#include <QElapsedTimer>
#include <QProcess>

namespace {

using namespace vesk;

constexpr int window = 60;

// The dashboard shown on `module`, and the section that shows it; null when none does.
template <typename Section>
Section* openOn(benchmark::State& state, Module module)
{
    bench::Program& p = bench::program();
    if (!p.main) {
        state.SkipWithError("the program did not start");
        return nullptr;
    }
    VeskApp& app = *p.main->app();
    app.lifecycle().presentDashboard();
    app.model().select(module);
    bench::cpuOver(2); // the window lays out and the first readings arrive
    DashboardWindow* dashboard = app.lifecycle().dashboardWindow();
    Section* section = dashboard ? dashboard->findChild<Section*>() : nullptr;
    if (!section || !section->isVisible())
        state.SkipWithError("the dashboard shows no such section");
    return section;
}

template <typename Section>
void measureOpen(benchmark::State& state, Module module)
{
    if (!openOn<Section>(state, module))
        return;
    QProcess top;
    if (!bench::startTop(top)) {
        state.SkipWithError("top did not start");
        return;
    }
    bench::cpuOver(1);
    const double topBefore = bench::cpuSeconds(top.processId());
    for (auto _ : state) {
        const double cpu = bench::cpuOver(window);
        state.SetIterationTime(window);
        const double topCpu = bench::cpuSeconds(top.processId()) - topBefore;
        state.counters["cpu_percent"] = 100 * cpu / window;
        state.counters["top_cpu_percent"] = 100 * topCpu / window;
        state.counters["times_top"] = topCpu > 0 ? cpu / topCpu : 0;
    }
    top.kill();
    top.waitForFinished();
}

template <typename Section>
void measureRepaint(benchmark::State& state, Module module)
{
    Section* section = openOn<Section>(state, module);
    if (!section)
        return;
    // The CPU column is the main thread's; Qt's raster and image workers add theirs to the process.
    double processCpu = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        const double before = bench::processSeconds();
        timer.start();
        section->repaint();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        processCpu += bench::processSeconds() - before;
    }
    state.counters["process_cpu_ms"] = 1000 * processCpu / double(state.iterations());
}

void DashboardOpenOnNetwork(benchmark::State& state)
{
    measureOpen<NetworkSection>(state, Module::network);
}

void DashboardOpenOnCpu(benchmark::State& state)
{
    measureOpen<PerformanceSection>(state, Module::cpu);
}

void NetworkSectionRepaint(benchmark::State& state)
{
    measureRepaint<NetworkSection>(state, Module::network);
}

void CpuSectionRepaint(benchmark::State& state)
{
    measureRepaint<PerformanceSection>(state, Module::cpu);
}

BENCHMARK(DashboardOpenOnNetwork)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(DashboardOpenOnCpu)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(NetworkSectionRepaint)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(CpuSectionRepaint)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const int result = vesk::bench::runBenchmarks(argc, argv);
    vesk::bench::endProgram();
    return result;
}
