// Switching between two notch layouts with remembered desks (the desk captured and stored, every
// owner applied, the dashboard window moved and resized) on a private X server with openbox,
// beside what a user would script: `dconf load` of a dump with as many keys as a desk writes, then
// `wmctrl -i -r <window> -e` moving the same window. And a 100 KB layout file exported and
// imported, beside `dconf dump` and `dconf load` of a dump of the same size.
#include "app/desk/DeskLayoutDocument.h"
#include "app/desk/DeskSceneLibrary.h"
#include "app/desk/PersonalDeskFile.h"
#include "app/notch/NotchLayouts.h"
#include "app/notch/QuickPanelController.h"
#include "app/shell/DashboardWindow.h"
#include "app/shell/VeskApp.h"
#include "app/shell/VeskLifecycle.h"

#include "bench/DconfPeer.h"
#include "bench/InProcessProgram.h"
#include "bench/Median.h"
#include "bench/PrivateDesktop.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using namespace vesk;
using bench::dconfDump;
using bench::leaves;
using bench::runPeer;

// Both sides are timed until the same window reports the size asked of it, so each figure covers
// the visible result and not only the request. The layouts alternate, laptop on even rounds and
// work on odd ones, and within a round our switch runs first and the scripted one second.
void SwitchLayoutsBesideDconfAndWmctrl(benchmark::State& state)
{
    bench::Program* p = bench::programOnDesktop(state);
    if (!p)
        return;
    VeskApp& app = *p->main->app();
    app.lifecycle().presentDashboard();
    // The event loop runs for a second so that the dashboard is on a screen before its window and
    // the snapshot's display anchor are read.
    bench::cpuOver(1);
    DashboardWindow* window = app.lifecycle().dashboardWindow();
    QuickPanelController& panel = app.quickPanel();
    DeskSceneLibrary& library = panel.deskScenes();
    const auto live = library.snapshot();
    // Everything below dereferences these, and the anchor supplies the display name both desks are
    // placed on, so the check has to come first.
    if (!window || !live || !live->dashboard || !live->dashboard->anchor) {
        state.SkipWithError("no dashboard window on a screen, or no desk");
        return;
    }
    const QString screen = live->dashboard->anchor->display;
    // Two layouts whose desks differ in every part, the window in another corner at another size.
    DeskArrangement work = *live;
    // Fields not set here keep the live desk's values. The two sizes must differ from each other,
    // since the window's size is what tells that a switch has finished.
    work.dashboard = DeskWindowPlacement{Size{1000, 700}, DeskDisplayAnchor{screen, 0.1, 0.9}};
    work.dials = std::vector{Module::cpu, Module::network, Module::power, Module::storage};
    work.finish = VeskFinish::monochrome;
    work.playerLayout = DesktopMusicLayout::horizontal;
    DeskArrangement laptop = *live;
    laptop.dashboard = DeskWindowPlacement{Size{1200, 800}, DeskDisplayAnchor{screen, 0.8, 0.2}};
    laptop.dials = std::vector{Module::power, Module::audio, Module::storage, Module::cpu};
    laptop.finish = VeskFinish::graphite;
    laptop.playerLayout = DesktopMusicLayout::sleeve;
    DeskSceneMemory memory;
    memory.baseline = *live;
    memory.arrangements[QStringLiteral("work")] = work;
    memory.arrangements[QStringLiteral("laptop")] = laptop;
    // The desks go in before the first preset is chosen, so that "work" already has one to apply.
    // Starting on "work" also makes round 0, which goes to "laptop", a real switch.
    library.restoreMemory(memory);
    panel.layouts().selectPreset(QStringLiteral("work"));
    bench::cpuOver(1);

    // An empty list or object counts as one value, as it would still take a key: {a: 1, b: [2, 3],
    // c: []} gives 1 + 2 + 1 = 4.
    const int keys = leaves(json::encodeValue(work));
    const QByteArray desk = dconfDump(keys, 12);
    // With -i, wmctrl takes the window by its numeric id and not its title; 4194311 becomes
    // 0x400007.
    const QString id = QStringLiteral("0x%1").arg(window->winId(), 0, 16);
    for (auto _ : state) {
        std::vector<double> ours, calls, theirs;
        for (int i = 0; i < 20; ++i) {
            const bool toLaptop = i % 2 == 0;
            // These must stay equal to the sizes given to the two desks above, or the wait below
            // never succeeds.
            const QSize size = toLaptop ? QSize(1200, 800) : QSize(1000, 700);
            // The switch away remembers the window where wmctrl left it: the two desks are put back
            // first, untimed.
            DeskSceneMemory again = library.memory();
            // Without this, round 0 would leave the laptop window at 1100 x 750, round 1 would
            // store that as the laptop desk, and round 2 would wait in vain for 1200 x 800.
            again.arrangements[QStringLiteral("work")] = work;
            again.arrangements[QStringLiteral("laptop")] = laptop;
            library.restoreMemory(again);
            QElapsedTimer t;
            t.start();
            panel.layouts().selectPreset(toLaptop ? QStringLiteral("laptop") : QStringLiteral("work"));
            // The timer keeps running: this is the time until the call returns, while `ours` also
            // includes the wait for the window to reach its size.
            calls.push_back(double(t.nsecsElapsed()) / 1e6);
            if (!bench::spinUntil([&] { return window->size() == size; })) {
                const QByteArray why = QStringLiteral("the dashboard window is %1 x %2, not the layout's %3 x %4")
                                           .arg(window->width())
                                           .arg(window->height())
                                           .arg(size.width())
                                           .arg(size.height())
                                           .toUtf8();
                state.SkipWithError(why.constData());
                return;
            }
            ours.push_back(double(t.nsecsElapsed()) / 1e6);

            // Neither size belongs to a layout, so the wait below can't be met by the size our own
            // switch just left.
            const QSize theirSize = toLaptop ? QSize(1100, 750) : QSize(950, 680);
            t.restart();
            // runPeer returns once the program has ended, so the load is complete before wmctrl
            // starts, as in a script. Starting both processes is part of the time.
            runPeer(QStringLiteral("dconf"), {QStringLiteral("load"), QStringLiteral("/org/tallowmere/bench/")}, desk);
            runPeer(QStringLiteral("wmctrl"),
                {QStringLiteral("-i"), QStringLiteral("-r"), id, QStringLiteral("-e"),
                    QStringLiteral("0,%1,100,%2,%3")
                        .arg(toLaptop ? 300 : 100)
                        .arg(theirSize.width())
                        .arg(theirSize.height())});
            if (!bench::spinUntil([&] { return window->size() == theirSize; })) {
                state.SkipWithError("wmctrl did not move the window");
                return;
            }
            theirs.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        // The samples are in milliseconds and the library wants seconds.
        state.SetIterationTime(bench::median(ours) / 1000);
        state.counters["ours_ms"] = bench::median(ours);
        state.counters["ours_switch_call_ms"] = bench::median(calls);
        state.counters["dconf_wmctrl_ms"] = bench::median(theirs);
        state.counters["ratio"] = bench::median(ours) / bench::median(theirs);
        state.counters["keys"] = keys;
    }
}

// Export is set against `dconf dump` and import against `dconf load`, since each pair moves data
// in the same direction.
void LayoutFileBesideDconf(benchmark::State& state)
{
    bench::Program* p = bench::programOnDesktop(state);
    if (!p)
        return;
    DeskSceneLibrary& library = p->main->app()->quickPanel().deskScenes();
    auto file = library.exported();
    if (!file) {
        state.SkipWithError("no desk to export");
        return;
    }
    // About 100 KB: the name carries the bulk (an import cuts it to 40 characters).
    file->name = QString(100 * 1024 - int(encodePretty(*file).size()), QLatin1Char('n'));
    const QString path = qEnvironmentVariable("HOME") + QStringLiteral("/Tallowmere Desk.json");
    // Each line is 96 letters plus 8 to 10 characters of key, quotes and newline, so 1000 keys
    // come to about 103 KB.
    const QByteArray big = dconfDump(1000, 96);
    for (auto _ : state) {
        std::vector<double> encoded, exported, imported, dumped, loaded;
        for (int i = 0; i < 20; ++i) {
            QElapsedTimer t;
            t.start();
            const QByteArray bytes = encodePretty(*file);
            // A lap of the same timer: the export figure below includes this encoding as well as
            // the write.
            encoded.push_back(double(t.nsecsElapsed()) / 1e6);
            DeskLayoutDocument{bytes}.write(path);
            exported.push_back(double(t.nsecsElapsed()) / 1e6);
            t.restart();
            // Reading the file back from disk is timed too, as the peer also has to take in its
            // whole input.
            library.importFile(DeskLayoutDocument::read(path).data);
            imported.push_back(double(t.nsecsElapsed()) / 1e6);

            t.restart();
            // The load comes before the dump because it fills the path that the dump then reads.
            runPeer(QStringLiteral("dconf"), {QStringLiteral("load"), QStringLiteral("/org/tallowmere/file/")}, big);
            loaded.push_back(double(t.nsecsElapsed()) / 1e6);
            t.restart();
            const QByteArray out =
                runPeer(QStringLiteral("dconf"), {QStringLiteral("dump"), QStringLiteral("/org/tallowmere/file/")});
            dumped.push_back(double(t.nsecsElapsed()) / 1e6);
            benchmark::DoNotOptimize(out);
        }
        state.SetIterationTime((bench::median(exported) + bench::median(imported)) / 1000);
        state.counters["export_ms"] = bench::median(exported);
        state.counters["export_encode_ms"] = bench::median(encoded);
        state.counters["dconf_dump_ms"] = bench::median(dumped);
        state.counters["export_ratio"] = bench::median(exported) / bench::median(dumped);
        state.counters["import_ms"] = bench::median(imported);
        state.counters["dconf_load_ms"] = bench::median(loaded);
        state.counters["import_ratio"] = bench::median(imported) / bench::median(loaded);
        // The padding replaces the old name: if the file first encodes to 2000 bytes, the new name
        // gets 100400 letters, and the total is 100 KB less the old name's bytes.
        state.counters["file_kb"] = double(encodePretty(*file).size()) / 1024;
    }
}

// One iteration is enough because the body takes its own 20 samples. Manual time makes the
// reported time the median set inside, leaving out the setup and the peers.
BENCHMARK(SwitchLayoutsBesideDconfAndWmctrl)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(LayoutFileBesideDconf)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Neither benchmark ends the program it gets, so that is done once, after the last has run;
    // the result is kept to be the exit code.
    const int result = vesk::bench::runBenchmarks(argc, argv);
    vesk::bench::endProgramOnDesktop();
    return result;
}
