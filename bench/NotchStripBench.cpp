// The whole main program's CPU over a minute while the notch strip shows nothing, and while it shows
// a running timer (one redraw a second).
#include "app/focus/FocusCycleController.h"
#include "app/notch/NotchBridge.h"
#include "app/notch/NotchCommands.h"
#include "app/notch/NotchGlances.h"
#include "app/notch/NotchLayouts.h"
#include "app/notch/NotchPlacement.h"
#include "app/notch/QuickPanelController.h"
#include "app/notch/QuickPanelWindow.h"
#include "bench/InProcessProgram.h"
#include "app/shell/VeskApp.h"
#include "app/shell/VeskModel.h"

#include <benchmark/benchmark.h>

namespace {

using namespace vesk;

// Seconds each benchmark measures; `strip` has a local of the same name that hides it.
constexpr int window = 60;

using bench::program;

// Walks from the program to the strip's view, letting a null at any step fall through to the end.
// A null result means the benchmark is already marked as skipped, so callers just return.
NotchBridge* strip(benchmark::State& state)
{
    VeskApp* app = program().main ? program().main->app() : nullptr;
    QuickPanelWindow* window = app ? app->quickPanel().placement().bridgeWindow() : nullptr;
    NotchBridge* view = window && window->isVisible() ? window->findChild<NotchBridge*>() : nullptr;
    if (!view)
        state.SkipWithError("the notch strip is not on screen");
    return view;
}

void NothingShown(benchmark::State& state)
{
    NotchBridge* view = strip(state);
    if (!view)
        return;
    // A row, an island or ticking left on the strip would add its own redraws to the idle figure,
    // so any one of them skips the run.
    if (view->row() != NotchBridge::Row::idle || view->island() || view->ticking()) {
        state.SkipWithError("the strip is not idle");
        return;
    }
    bench::measureCpu(state, window);
}

void LiveTimerShown(benchmark::State& state)
{
    NotchBridge* view = strip(state);
    if (!view)
        return;
    program().main->app()->model().focusCycle().startTimer(30);
    // Checked before measuring, so that a strip still showing something else is not counted as a
    // running timer.
    if (view->row() != NotchBridge::Row::timer || !view->ticking()) {
        state.SkipWithError("the strip does not show the timer");
        return;
    }
    bench::measureCpu(state, window);
    // The program outlives this benchmark, so the timer must not keep running in it.
    program().main->app()->model().focusCycle().stop();
}

BENCHMARK(NothingShown)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(LiveTimerShown)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    const int result = vesk::bench::runBenchmarks(argc, argv);
    // Ends the program only after the last benchmark, since they all use the same one.
    vesk::bench::endProgram();
    return result;
}
