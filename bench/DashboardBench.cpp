// The dashboard's window from `presentDashboard` to its first paint, on first open and on reopen,
// side by side with a bare QMainWindow of the same size shown the same way in the same run; and a
// module switch until the new page has painted.
#include "app/dashboard/Dashboard.h"
#include "app/dashboard/DashboardPage.h"
#include "app/shell/DashboardWindow.h"
#include "app/shell/VeskApp.h"
#include "app/shell/VeskModel.h"
#include "bench/InProcessProgram.h"
#include "bench/PaintWatch.h"

#include <QElapsedTimer>
#include <QMainWindow>

#include <functional>

namespace {

using namespace vesk;

using bench::PaintWatch;

// Looks at the top-level window the widget belongs to, so a paint of any child counts as a paint
// of the window with that object name.
bool inWindow(QWidget* widget, const QString& name)
{
    return widget->window() && widget->window()->objectName() == name;
}

QMainWindow& bareWindow()
{
    // Made on the first call and kept for the rest of the process. The first showing therefore
    // includes construction, and later ones reuse the same window.
    static QMainWindow* window = [] {
        auto* made = new QMainWindow;
        made->setObjectName(QStringLiteral("bare"));
        made->setCentralWidget(new QWidget);
        made->resize(int(DashboardWindow::contentSize.width), int(DashboardWindow::contentSize.height));
        return made;
    }();
    return *window;
}

void showBare()
{
    QMainWindow& window = bareWindow();
    window.show();
    window.raise();
    window.activateWindow();
}

// On null the state is already marked as skipped, and the caller has to return before using the
// shell or entering its loop.
VeskLifecycle* lifecycle(benchmark::State& state)
{
    bench::Program& p = bench::program();
    if (!p.main) {
        state.SkipWithError("the main program did not start");
        return nullptr;
    }
    return &p.main->app()->lifecycle();
}

void settle()
{
    // The returned CPU figure is dropped; only the 0.3 s that pass matter, so that work left over
    // from one step does not fall into the next timing.
    bench::cpuOver(0.3);
}

// First open: each window is made and shown for the first time, once.
void DashboardFirstOpen(benchmark::State& state)
{
    VeskLifecycle* shell = lifecycle(state);
    if (!shell)
        return;
    PaintWatch dashboard([](QWidget* w) { return inWindow(w, DashboardWindow::identifier); });
    PaintWatch bare([](QWidget* w) { return inWindow(w, QStringLiteral("bare")); });
    for (auto _ : state) {
        // Timed inside the call as well, to tell how much of the wait is presentDashboard itself:
        // if it returns after 30 ms and the paint comes at 45 ms, the other 15 ms lie between its
        // return and the paint.
        double call = 0;
        const double opened = dashboard.time([shell, &call] {
            QElapsedTimer timer;
            timer.start();
            shell->presentDashboard();
            call = double(timer.nsecsElapsed()) / 1e9;
        });
        state.counters["present_call_ms"] = call * 1000;
        settle();
        // The bare window is built inside this timing, since nothing in this benchmark has asked
        // for it before.
        const double bareOpened = bare.time(showBare);
        settle();
        // Only the dashboard's time becomes the benchmark's own result; the bare window's appears
        // in the counters.
        state.SetIterationTime(opened);
        state.counters["dashboard_ms"] = opened * 1000;
        state.counters["bare_ms"] = bareOpened * 1000;
        state.counters["difference_ms"] = (opened - bareOpened) * 1000;
    }
}

// Reopen: both windows closed, then shown again.
void DashboardReopen(benchmark::State& state)
{
    VeskLifecycle* shell = lifecycle(state);
    if (!shell)
        return;
    // Both windows are shown once, untimed, so that even the first pass of the loop measures a
    // reopening and not a construction.
    shell->presentDashboard();
    showBare();
    settle();
    PaintWatch dashboard([](QWidget* w) { return inWindow(w, DashboardWindow::identifier); });
    PaintWatch bare([](QWidget* w) { return inWindow(w, QStringLiteral("bare")); });
    double total = 0, bareTotal = 0, worst = 0, bareWorst = 0;
    for (auto _ : state) {
        shell->dashboardWindow()->close();
        bareWindow().close();
        // Lets the closing finish first, or its work would be counted in the opening.
        settle();
        const double opened = dashboard.time([shell] { shell->presentDashboard(); });
        settle();
        const double bareOpened = bare.time(showBare);
        settle();
        state.SetIterationTime(opened);
        total += opened;
        bareTotal += bareOpened;
        worst = std::max(worst, opened);
        bareWorst = std::max(bareWorst, bareOpened);
    }
    // The counters are means over all passes: 0.5 s in total over 20 passes gives 25 ms. The worst
    // values stand beside them because a mean hides a single slow opening.
    const double n = double(state.iterations());
    state.counters["dashboard_ms"] = total / n * 1000;
    state.counters["bare_ms"] = bareTotal / n * 1000;
    state.counters["worst_ms"] = worst * 1000;
    state.counters["bare_worst_ms"] = bareWorst * 1000;
}

// A module switch, as the Instruments menu makes it, until the new page has painted.
void DashboardModuleSwitch(benchmark::State& state)
{
    VeskLifecycle* shell = lifecycle(state);
    if (!shell)
        return;
    shell->presentDashboard();
    settle();
    // The window's central widget has to be the Dashboard, as its model and its current page are
    // both reached through this pointer.
    auto* dashboard = qobject_cast<Dashboard*>(shell->dashboardWindow()->centralWidget());
    VeskModel& model = dashboard->model();
    // Neighbours in this list differ, and so do the last and the first, so each step after the
    // first selects another module than the one before.
    const Module modules[] = {
        Module::calendar, Module::weather, Module::timer, Module::month, Module::days, Module::reminders};
    // The page is asked for at each paint rather than captured once, because the switch changes
    // which one is shown. A paint of the page or of anything inside it counts; one elsewhere in
    // the dashboard does not.
    PaintWatch page([dashboard](QWidget* w) {
        const DashboardPage* shown = dashboard->page();
        return shown && (w == shown || shown->isAncestorOf(w));
    });
    std::size_t next = 0;
    double worst = 0;
    for (auto _ : state) {
        // The index wraps round the six modules: the seventh pass has next at 6 and takes calendar
        // again, so 30 passes visit each module five times.
        const Module module = modules[next++ % std::size(modules)];
        const double switched = page.time([&model, module] { model.select(module); });
        state.SetIterationTime(switched);
        worst = std::max(worst, switched);
        settle();
    }
    state.counters["worst_ms"] = worst * 1000;
}

// A first open can happen only once in a process, hence the single iteration. It is registered
// ahead of the other two because they present the dashboard themselves and would use up that first
// time.
BENCHMARK(DashboardFirstOpen)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(DashboardReopen)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(DashboardModuleSwitch)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const int result = vesk::bench::runBenchmarks(argc, argv);
    // The program is shared by all the benchmarks, so it is ended only after the last has run; the
    // result is kept until then to become the exit code.
    vesk::bench::endProgram();
    return result;
}
