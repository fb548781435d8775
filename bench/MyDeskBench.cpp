// My Desk in the whole main program on a private X server with openbox. A five-second drag of the
// Desktop Bar on the preview (xdotool: a press, 300 moves, a release), beside the same drag of a
// screen on arandr's canvas, where Linux users drag their monitors: each program's CPU during the
// drag. An Undo of a whole-desk edit with ten remembered notch layouts (median of twenty) and what
// twenty steps add to the resident size. And how often the shown page wakes while nothing changes
// (one wake may reach several of its widgets).
#include "app/bar/DesktopBarController.h"
#include "app/dashboard/Dashboard.h"
#include "app/desk/DeskSceneLibrary.h"
#include "app/mydesk/DeskEditHistory.h"
#include "app/mydesk/DeskPreview.h"
#include "app/mydesk/DeskPreviewDragRegion.h"
#include "app/mydesk/MyDeskView.h"
#include "app/notch/QuickPanelController.h"
#include "app/shell/DashboardWindow.h"
#include "app/shell/VeskApp.h"
#include "app/shell/VeskLifecycle.h"
#include "app/shell/VeskModel.h"

#include "bench/InProcessProgram.h"
#include "bench/Median.h"
#include "bench/PrivateDesktop.h"
#include "bench/ProcessFigures.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using namespace vesk;

QString output(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Five seconds from `from`: a press, 300 moves of (dx, dy) each at 60 a second, a release.
QStringList fiveSecondDrag(QPoint from, int dx, int dy)
{
    QStringList arguments{QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
        QStringLiteral("mousedown"), QStringLiteral("1")};
    for (int i = 1; i <= 300; ++i) {
        // Back and forth, so the surface stays on the canvas.
        const int leg = (i / 50) % 2 == 0 ? 1 : -1;
        from += QPoint(dx * leg, dy * leg);
        arguments << QStringLiteral("sleep") << QStringLiteral("0.0167") << QStringLiteral("mousemove")
                  << QString::number(from.x()) << QString::number(from.y());
    }
    arguments << QStringLiteral("mouseup") << QStringLiteral("1");
    return arguments;
}

// The dashboard on My Desk, editing the Desktop Bar, which is on.
MyDeskView* openMyDesk(VeskApp& app)
{
    app.quickPanel().desktopBar().setEnabled(true);
    app.lifecycle().presentDashboard();
    DashboardWindow* window = app.lifecycle().dashboardWindow();
    if (!window || !bench::spinUntil([&] { return window->isVisible(); }))
        return nullptr;
    auto* dashboard = window->findChild<Dashboard*>();
    if (!dashboard)
        return nullptr;
    dashboard->arrange(DeskSurface::bar);
    MyDeskView* page = nullptr;
    bench::spinUntil([&] {
        page = window->findChild<MyDeskView*>();
        return page && page->isVisible() && page->preview().dragRegion(DeskSurface::bar)->isVisible();
    });
    bench::cpuOver(1);
    return page;
}

void DragBesideArandr(benchmark::State& state)
{
    bench::Program* p = bench::programOnDesktop(state);
    if (!p)
        return;
    MyDeskView* page = openMyDesk(*p->main->app());
    if (!page) {
        state.SkipWithError("My Desk did not show the bar");
        return;
    }
    for (auto _ : state) {
        std::vector<double> ours, theirs;
        for (int round = 0; round < 3; ++round) {
            DeskPreviewDragRegion* region = page->preview().dragRegion(DeskSurface::bar);
            const QPoint at = region->mapToGlobal(region->rect().center());
            bench::cpuOver(0.5);
            const double before = bench::processSeconds();
            bench::xdotool(fiveSecondDrag(at, 1, 0));
            ours.push_back(bench::processSeconds() - before);
            bench::cpuOver(0.5);

            QProcess arandr;
            arandr.start(QStringLiteral("arandr"), {});
            if (!arandr.waitForStarted()) {
                state.SkipWithError("arandr did not start");
                return;
            }
            QString id;
            bench::spinUntil([&] {
                id = output(QStringLiteral("xdotool"),
                    {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                        QStringLiteral("--pid"), QString::number(arandr.processId())})
                         .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                         .value(0);
                return !id.isEmpty();
            });
            if (id.isEmpty()) {
                state.SkipWithError("arandr's window did not show");
                return;
            }
            bench::cpuOver(1.5);
            const QString geometry = output(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), id});
            const auto position = QRegularExpression(QStringLiteral("Position: (\\d+),(\\d+)")).match(geometry);
            // The screen's rectangle lies at the top-left of the canvas, under the menu and tool bars.
            const QPoint screen(position.captured(1).toInt() + 60, position.captured(2).toInt() + 110);
            const double theirsBefore = bench::cpuSeconds(arandr.processId());
            bench::xdotool(fiveSecondDrag(screen, 1, 0));
            theirs.push_back(bench::cpuSeconds(arandr.processId()) - theirsBefore);
            arandr.kill();
            arandr.waitForFinished();
            bench::cpuOver(0.5);
        }
        state.SetIterationTime(5);
        state.counters["ours_cpu_s"] = bench::median(ours);
        state.counters["arandr_cpu_s"] = bench::median(theirs);
        state.counters["ratio"] = bench::median(ours) / bench::median(theirs);
    }
}

void UndoWithTenRememberedLayouts(benchmark::State& state)
{
    bench::Program* p = bench::programOnDesktop(state);
    if (!p)
        return;
    VeskApp& app = *p->main->app();
    MyDeskView* page = openMyDesk(app);
    if (!page) {
        state.SkipWithError("My Desk did not show");
        return;
    }
    QuickPanelController& panel = app.quickPanel();
    DeskSceneLibrary& library = panel.deskScenes();
    const auto live = library.snapshot();
    if (!live) {
        state.SkipWithError("no desk");
        return;
    }
    DeskSceneMemory memory;
    memory.baseline = *live;
    for (int i = 0; i < 10; ++i) {
        DeskArrangement desk = *live;
        desk.playerPosition = QStringLiteral("{%1, %2}").arg(100 + i * 10).arg(200 + i * 5);
        memory.arrangements[QStringLiteral("layout-%1").arg(i)] = desk;
    }
    library.restoreMemory(memory);
    bench::cpuOver(1);
    DeskEditHistory& history = page->history();
    DesktopBarController& bar = panel.desktopBar();
    const QString status = QStringLiteral("/proc/self/status");
    for (auto _ : state) {
        const double before = bench::statusKB(status, "VmRSS");
        for (int i = 0; i < 20; ++i) {
            const auto orientation = i % 2 == 0 ? DesktopBarOrientation::vertical : DesktopBarOrientation::horizontal;
            page->perform([&] { bar.setOrientation(orientation); });
            QCoreApplication::processEvents();
        }
        bench::cpuOver(1);
        const double grown = (bench::statusKB(status, "VmRSS") - before) / 1024;
        std::vector<double> undos;
        while (history.canUndo()) {
            QElapsedTimer t;
            t.start();
            page->undo();
            QCoreApplication::processEvents();
            undos.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        state.SetIterationTime(bench::median(undos) / 1000);
        state.counters["undo_ms"] = bench::median(undos);
        state.counters["twenty_steps_mb"] = grown;
    }
}

void IdlePageWakeUps(benchmark::State& state)
{
    bench::Program* p = bench::programOnDesktop(state);
    if (!p)
        return;
    MyDeskView* page = openMyDesk(*p->main->app());
    if (!page) {
        state.SkipWithError("My Desk did not show");
        return;
    }
    // What the page and its pieces are woken by: their timers and paints. One repaint reaches every
    // widget under the changed area in the same pass, so events within 50 ms of each other are one
    // wake; the events are counted too.
    struct Wakes final : QObject {
        QObject* page = nullptr;
        int count = 0;
        int events = 0;
        QElapsedTimer sinceLast;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Timer || event->type() == QEvent::Paint)
                for (QObject* o = watched; o; o = o->parent())
                    if (o == page) {
                        if (!sinceLast.isValid() || sinceLast.elapsed() > 50)
                            ++count;
                        sinceLast.start();
                        ++events;
                        break;
                    }
            return false;
        }
    } wakes;
    wakes.page = page;
    constexpr double seconds = 120;
    for (auto _ : state) {
        bench::cpuOver(2);
        wakes.count = 0;
        wakes.events = 0;
        wakes.sinceLast.invalidate();
        qApp->installEventFilter(&wakes);
        bench::cpuOver(seconds);
        qApp->removeEventFilter(&wakes);
        state.SetIterationTime(seconds);
        state.counters["page_wakes_per_minute"] = wakes.count / (seconds / 60);
        state.counters["page_events_per_minute"] = wakes.events / (seconds / 60);
    }
}

BENCHMARK(DragBesideArandr)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(UndoWithTenRememberedLayouts)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(IdlePageWakeUps)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("VESK_BENCH_XVFB", "1");
    const int result = bench::runBenchmarks(argc, argv);
    bench::endProgramOnDesktop();
    return result;
}
