// Applying a starter desk as "Use this desk" does (the undo step, the notch layout, every owner of
// the desk, the capture) in the built program's parts on a private X server with openbox, beside
// what a layout switcher on Linux runs: `dconf load` of a profile with as many keys as the desk has
// values. Medians of 20, the two starters taking turns so each apply changes the whole desk.
#include "app/dashboard/DeskStarter.h"
#include "app/desk/DeskSceneLibrary.h"
#include "app/mydesk/DeskEditHistory.h"
#include "app/notch/QuickPanelController.h"
#include "app/shell/VeskApp.h"
#include "app/shell/VeskLifecycle.h"

#include "bench/DconfPeer.h"
#include "bench/InProcessProgram.h"
#include "bench/Median.h"
#include "bench/PrivateDesktop.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {

using namespace vesk;

void ApplyStarterBesideDconfLoad(benchmark::State& state)
{
    bench::Program* p = bench::programOnDesktop(state);
    if (!p)
        return;
    VeskApp& app = *p->main->app();
    app.lifecycle().presentDashboard();
    bench::cpuOver(1);
    QuickPanelController& panel = app.quickPanel();
    const auto live = panel.deskScenes().snapshot();
    if (!live) {
        state.SkipWithError("no desk to start from");
        return;
    }
    DeskEditHistory history;
    const int keys = bench::leaves(json::encodeValue(deskStarters::arrangement(DeskStarter::music, *live)));
    const QByteArray profile = bench::dconfDump(keys, 12);
    for (auto _ : state) {
        std::vector<double> ours, theirs, posted, events;
        for (int i = 0; i < 20; ++i) {
            const DeskStarter starter = i % 2 == 0 ? DeskStarter::music : DeskStarter::work;
            QElapsedTimer t;
            t.start();
            if (!deskStarters::apply(starter, panel, history)) {
                state.SkipWithError("the live desk could not be read");
                return;
            }
            // With what the owners posted for their windows, timed apart too: those relayouts and
            // repaints are most of what is left.
            QElapsedTimer windows;
            windows.start();
            QCoreApplication::sendPostedEvents();
            posted.push_back(double(windows.nsecsElapsed()) / 1e6);
            windows.restart();
            QCoreApplication::processEvents();
            events.push_back(double(windows.nsecsElapsed()) / 1e6);
            ours.push_back(double(t.nsecsElapsed()) / 1e6);
            bench::cpuOver(0.05);

            t.restart();
            bench::dconfLoad(QStringLiteral("/org/tallowmere/starter/"), profile);
            theirs.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        state.SetIterationTime(bench::median(ours) / 1000);
        state.counters["ours_ms"] = bench::median(ours);
        state.counters["dconf_load_ms"] = bench::median(theirs);
        state.counters["ratio"] = bench::median(ours) / bench::median(theirs);
        state.counters["keys"] = keys;
        state.counters["posted_ms"] = bench::median(posted);
        state.counters["events_ms"] = bench::median(events);
    }
}

BENCHMARK(ApplyStarterBesideDconfLoad)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const int result = vesk::bench::runBenchmarks(argc, argv);
    vesk::bench::endProgram();
    return result;
}
