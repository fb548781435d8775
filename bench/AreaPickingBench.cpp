// Marking an area on a private X server with openbox, beside slop, the desktop's rectangle
// selector: the time from asking to an overlay on screen (ours: `markWidget` until the marking
// surface has painted; slop: from its start until its window is mapped), and the CPU either spends
// following a two-second drag across the screen at 60 pointer moves a second. Medians of ten.
#include "app/pet/BoundaryPicker.h"
#include "app/pet/BoundarySurface.h"
#include "app/pet/DeskCompanion.h"
#include "bench/InProcessProgram.h"
#include "bench/Median.h"
#include "bench/PrivateDesktop.h"
#include "bench/ProcessFigures.h"
#include "platform/clock/SystemClock.h"
#include "platform/defaults/Defaults.h"
#include "platform/screens/linux/LinuxPointer.h"
#include "platform/screens/linux/LinuxScreens.h"
#include "platform/wake/Wake.h"
#include "platform/windows/linux/LinuxWindows.h"
#include "tests/support/TestServers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <xcb/xcb.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using namespace vesk;

// Times two things on a private display: how soon a marking overlay appears, and what CPU a drag
// costs, each with slop as the peer in the same round. `main` brings up the display and points the
// environment at it before the application exists; the benchmarks then build a `Marking`, which
// holds the pet and the platform parts it takes. `PaintWatch` tells when our surface has painted,
// `MapWatch` when slop's window is mapped. The two sides run in turn, with pauses between them, so
// neither is measured while the other is on screen.
constexpr int rounds = 10;

test::PrivateDisplay* display = nullptr;

void settle(double seconds)
{
    // Only the wait is wanted here; the CPU figure it returns is dropped.
    bench::cpuOver(seconds);
}

// The pointer pressed at the left, moved across the screen for two seconds at 60 moves a second;
// the release is left to the caller.
QStringList dragAcross()
{
    // One xdotool call carries the whole drag, so no process start falls between two moves. The
    // button goes down at (100, 300).
    QStringList arguments{QStringLiteral("mousemove"), QStringLiteral("100"), QStringLiteral("300"),
        QStringLiteral("mousedown"), QStringLiteral("1")};
    // 120 moves, each after 0.0167 s, make about 2 s. The last one lands at 100 + 120 × 14 = 1780
    // and 300 + 120 × 4 = 780, still inside the 1920 × 1080 screen.
    for (int i = 1; i <= 120; ++i)
        arguments << QStringLiteral("sleep") << QStringLiteral("0.0167") << QStringLiteral("mousemove")
                  << QString::number(100 + i * 14) << QString::number(300 + i * 4);
    return arguments;
}

// Waits on a connection of its own for a window newly mapped on the root.
class MapWatch {
public:
    // Substructure notices on the root report the mapping of its children, whichever client made
    // them, so slop's window is seen without knowing its id. The null display name makes xcb read
    // DISPLAY, which `main` has set by then. The flush sends the request at once; otherwise it
    // could sit in the buffer while a window is mapped.
    MapWatch()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
    }
    ~MapWatch() { xcb_disconnect(m_connection); }
    // Throws away notices already received. Our own marking surface maps windows too, and a notice
    // left over from it would end the next `waitForMap` before slop had opened. It does not wait
    // for late ones, so callers settle first.
    void drain()
    {
        while (auto* event = xcb_poll_for_event(m_connection))
            std::free(event);
    }
    // True once a map notice came within `ms` milliseconds.
    bool waitForMap(int ms)
    {
        // Polls without sleeping, so the answer comes as soon as the notice does. The CPU this
        // burns belongs to this process and stays out of slop's figure, which is read by process
        // id. Qt events are not handled meanwhile.
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < ms) {
            while (auto* event = xcb_poll_for_event(m_connection)) {
                // The top bit of the response type marks events sent by another client; masking it
                // leaves the bare event number.
                const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
                std::free(event);
                if (mapped)
                    return true;
            }
        }
        return false;
    }

private:
    xcb_connection_t* m_connection = nullptr;
};

// Members are built in the order they stand and destroyed in reverse: the defaults need the
// folder, the screens the defaults, the pointer the screens. The pet takes nearly all of them, so
// it comes last and goes first.
struct Marking {
    QTemporaryDir home;
    std::unique_ptr<platform::defaults::Defaults> defaults = platform::defaults::Defaults::isolated(home.path());
    platform::clock::SystemClock clock;
    platform::screens::LinuxScreens screens{*defaults};
    platform::screens::LinuxPointer pointer{screens};
    platform::windows::LinuxWindows windows;
    platform::wake::SimulatedWake wake;
    DeskCompanion pet{
        DeskCompanion::Platform{clock, *defaults, screens, windows, pointer, wake, nullptr, nullptr, nullptr, {}, {}}};
};

// Notes when a watched widget has finished a paint.
class PaintWatch final : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override
    {
        // A filter sees the event before the widget does, so at this point nothing is painted yet.
        // The zero timer sets the flag on a later turn of the event loop, after the paint was
        // delivered. With `this` as its context, the timer does nothing once the watch is gone.
        if (event->type() == QEvent::Paint)
            QTimer::singleShot(0, this, [this] { painted = true; });
        // False lets the paint go on to the widget.
        return false;
    }
};

void OpeningBesideSlop(benchmark::State& state)
{
    // Built once, outside the rounds, so the figure covers opening a surface and not setting up
    // the pet.
    Marking marking;
    marking.pet.updateAnchor(marking.screens.screens().front(), std::nullopt, true, VeskFinish::graphite);
    MapWatch maps;
    for (auto _ : state) {
        std::vector<double> ours, theirs;
        for (int i = 0; i < rounds; ++i) {
            QElapsedTimer t;
            PaintWatch watch;
            t.start();
            marking.pet.markWidget();
            // Each picker gets the same watch, so the first surface to paint ends the wait. The 5
            // s limit keeps the run from hanging if none does.
            for (auto* picker : marking.pet.pickers())
                picker->surface().installEventFilter(&watch);
            while (!watch.painted && t.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            ours.push_back(t.nsecsElapsed() / 1e6);
            // Takes our surface down again, and the pause after it lets its last window events
            // pass before slop is timed.
            marking.pet.finishPicking(std::nullopt);
            settle(0.3);

            maps.drain();
            QProcess slop;
            slop.setStandardOutputFile(QProcess::nullDevice());
            // The time includes starting the slop process, as someone calling it from a shell
            // would wait for that too.
            t.restart();
            slop.start(QStringLiteral("slop"), {QStringLiteral("-f"), QStringLiteral("%g")});
            if (!slop.waitForStarted() || !maps.waitForMap(5000)) {
                state.SkipWithError("slop did not open");
                return;
            }
            theirs.push_back(t.nsecsElapsed() / 1e6);
            // Nothing was selected, so slop would go on waiting for the pointer; it has to be
            // ended by hand.
            slop.kill();
            slop.waitForFinished();
            settle(0.3);
        }
        // The medians are in milliseconds, while the manual iteration time is taken in seconds.
        state.SetIterationTime(bench::median(ours) / 1000);
        state.counters["ours_ms"] = bench::median(ours);
        state.counters["slop_ms"] = bench::median(theirs);
        state.counters["ratio"] = bench::median(ours) / bench::median(theirs);
    }
}

void DragBesideSlop(benchmark::State& state)
{
    Marking marking;
    marking.pet.updateAnchor(marking.screens.screens().front(), std::nullopt, true, VeskFinish::graphite);
    MapWatch maps;
    for (auto _ : state) {
        std::vector<double> ours, theirs;
        for (int i = 0; i < rounds; ++i) {
            marking.pet.markWidget();
            // Lets the opening finish, so that its CPU stays out of the drag's figure.
            settle(0.5);
            const double before = bench::processSeconds();
            bench::xdotool(dragAcross());
            ours.push_back((bench::processSeconds() - before) * 1000);
            // Released after the reading, so what the release sets off is not counted as following
            // the pointer.
            bench::xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
            settle(0.3);
            marking.pet.finishPicking(std::nullopt);
            // Removes whatever zones the drag left, so that each round starts with none. The loop
            // runs over a copy because `remove` changes the pet's own list.
            for (const auto& zone : std::vector(marking.pet.zones()))
                marking.pet.remove(zone.id);
            settle(0.3);

            maps.drain();
            QProcess slop;
            slop.setStandardOutputFile(QProcess::nullDevice());
            slop.start(QStringLiteral("slop"), {QStringLiteral("-f"), QStringLiteral("%g")});
            if (!slop.waitForStarted() || !maps.waitForMap(5000)) {
                state.SkipWithError("slop did not open");
                return;
            }
            settle(0.5);
            const double slopBefore = bench::cpuSeconds(slop.processId());
            bench::xdotool(dragAcross());
            // Read while the button is still down: the release completes the selection and slop
            // ends, and an ended process has no figures left to read.
            theirs.push_back((bench::cpuSeconds(slop.processId()) - slopBefore) * 1000);
            bench::xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
            slop.waitForFinished(3000);
            // Matters only if slop outlived the three seconds.
            slop.kill();
            slop.waitForFinished();
            settle(0.3);
        }
        // The drag's set length, not a measurement; the results are in the counters.
        state.SetIterationTime(2);
        state.counters["ours_cpu_ms"] = bench::median(ours);
        state.counters["slop_cpu_ms"] = bench::median(theirs);
        state.counters["ratio"] = bench::median(ours) / bench::median(theirs);
    }
}

// One iteration is enough, since each body runs its ten rounds itself and reports their medians.
BENCHMARK(OpeningBesideSlop)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(DragBesideSlop)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    display = new test::PrivateDisplay;
    if (!display->start(QStringLiteral("1920x1080")) || !display->startWindowManager()) {
        qWarning("%s", qPrintable(display->error()));
        return 1;
    }
    // Set before the application is built, since Qt picks its platform and display then.
    // `MapWatch` and the child processes find the private server through the same variable.
    qputenv("DISPLAY", display->name().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("VESK_BENCH_XVFB", "1");
    int result = 0;
    {
        // The inner scope ends the application, and with it Qt's connection, while the X server is
        // still running; `display` is deleted only afterwards.
        QApplication application(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        result = vesk::bench::runBenchmarks(argc, argv);
    }
    delete display;
    return result;
}
