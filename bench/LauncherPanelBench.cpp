// Alt+Space to the launcher's panel on screen, beside rofi's run launcher, on a private X server
// without a window manager (a window manager such as openbox binds Alt+Space itself). Both are
// timed by the MapNotify of their window on the root: ours from the key press reaching this
// process, rofi from its start. Warm: one untimed round first. Counters: the medians of 20 and the
// 90th percentiles in milliseconds (goal: ours at most rofi's, and at most 50 ms).
#include "app/desktop-music/DesktopMusicStore.h"
#include "app/notch/QuickPanelController.h"
#include "app/shell/VeskModel.h"
#include "app/tools/launcher/LauncherController.h"
#include "app/tools/launcher/LauncherPanel.h"
#include "bench/Median.h"
#include "platform/clock/SystemClock.h"
#include "platform/defaults/Defaults.h"
#include "platform/executor/ThreadPoolExecutor.h"
#include "platform/keys/linux/X11KeyGrabs.h"
#include "platform/screens/SimulatedScreens.h"
#include "platform/screens/linux/LinuxPointer.h"
#include "platform/screens/linux/LinuxScreens.h"
#include "platform/wake/Wake.h"
#include "platform/windows/SimulatedWindows.h"
#include "platform/windows/linux/LinuxWindows.h"
#include "tests/support/SimulatedLauncher.h"
#include "tests/support/SimulatedModel.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestServers.h"

#include <benchmark/benchmark.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QPixmap>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <xcb/xcb.h>

#include <algorithm>
#include <vector>

namespace {

using namespace vesk;

// The samples wanted from each side; the loop runs one round more and drops the first.
constexpr int rounds = 20;

// Notes the key presses reaching this process and every window mapped on the screen.
class MapWatch final : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        // Messages of other kinds are not XCB events and must not be read as such.
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<xcb_generic_event_t*>(message);
        // The top bit only marks events sent by another client, so it is masked off before the
        // comparison.
        const int type = event->response_type & 0x7f;
        if (type == XCB_KEY_PRESS)
            pressedAt = clock.nsecsElapsed();
        if (type == XCB_MAP_NOTIFY) {
            // Only the latest mapped window is kept, whoever owns it, so those waiting have to
            // compare the id with the window they expect.
            mapped = reinterpret_cast<const xcb_map_notify_event_t*>(event)->window;
            mappedAt = clock.nsecsElapsed();
        }
        // Never consumes the event: the hot key and Qt's windows still need what is noted here.
        return false;
    }

    QElapsedTimer clock;
    // -1 means no press since the last reset; `mapped` uses 0 for no window. mappedAt is not reset
    // and means something only once `mapped` is set.
    qint64 pressedAt = -1;
    xcb_window_t mapped = 0;
    qint64 mappedAt = 0;
};

// Root-window structure events reach this connection too, so other programs' maps are seen.
void watchRoot()
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11->connection();
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    auto* attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, root), nullptr);
    // Setting the mask replaces all that this connection had selected on the root, so the present
    // mask is read and kept; otherwise the events Qt asked for there would stop. Substructure
    // events tell of direct children of the root, which top-level windows remain while no window
    // manager reparents them.
    const uint32_t mask = (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    free(attributes);
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    // XCB holds requests back in a buffer; without the flush the first maps could go unseen.
    xcb_flush(connection);
}

double p90(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    // Of 20 samples this is index 18, the second slowest; -1 stands for no samples.
    return samples.empty() ? -1 : samples[samples.size() * 9 / 10];
}

void BM_HotKeyToPanelBesideRofi(benchmark::State& state)
{
    // Static because the application object keeps referring to argc and argv for as long as it
    // lives.
    static int argc = 1;
    static char name[] = "LauncherPanelBench";
    static char* argv[] = {name, nullptr};
    static test::PrivateDisplay display;
    // Runs once, and an empty string means the server is up. The core application lives only
    // inside the lambda, since a process can have just one application object at a time and the
    // QApplication comes later. DISPLAY and the platform have to be set before that one is made,
    // as it connects to the server then.
    static const QString failed = [] {
        QCoreApplication boot(argc, argv);
        if (!display.start(QStringLiteral("1920x1080")))
            return display.error();
        qputenv("DISPLAY", display.name().toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
        return QString();
    }();
    if (!failed.isEmpty()) {
        state.SkipWithError(failed.toStdString().c_str());
        return;
    }
    const QString rofi = QStandardPaths::findExecutable(QStringLiteral("rofi"));
    if (rofi.isEmpty()) {
        state.SkipWithError("rofi is not installed");
        return;
    }
    // Never destroyed: a static application would outlive Qt's own statics, which its destructor needs.
    static QApplication& app = *new QApplication(argc, argv);
    test::TestEnvironment home;
    test::SimulatedModel central(home.makeFolder(QStringLiteral("defaults")));
    platform::screens::SimulatedScreens panelScreens{*central.defaults};
    panelScreens.setDisplays({platform::screens::SimulatedScreens::builtInDisplay()});
    platform::windows::SimulatedWindows panelWindows;
    platform::screens::SimulatedPointer panelPointer;
    platform::wake::SimulatedWake wake;
    // The quick panel is only needed to install the launcher, so it gets simulated screens,
    // windows and pointer. The launcher below gets the real clock, executor, key grabs and
    // windows, as its way to the screen is what is timed.
    QuickPanelController panel(QuickPanelController::Platform{
        central.clock, central.executor, *central.defaults, panelScreens, panelWindows, panelPointer, wake, [] {
            QPixmap image(16, 16);
            image.fill(Qt::black);
            return QIcon(image);
        }});
    panel.install(central.model, [](Module) {});

    platform::clock::SystemClock clock;
    platform::executor::ThreadPoolExecutor executor;
    platform::screens::LinuxScreens screens{*central.defaults};
    platform::screens::LinuxPointer pointer{screens};
    platform::windows::LinuxWindows windows;
    platform::keys::X11KeyGrabs keys;
    test::SimulatedLauncher parts;
    LauncherController launcher(
        {clock, executor, *central.defaults, keys, screens, pointer, windows, parts.workspace, parts.clientWindows,
            parts.keepAwake, parts.sampler, *QGuiApplication::clipboard(), home.home(), home.dataHome()});
    launcher.install(panel, central.model);
    // X lets only one client grab a key combination, so a grab held elsewhere would leave each
    // round waiting for its full timeout.
    if (launcher.hotKeyFailed()) {
        state.SkipWithError("Alt+Space is held by another program");
        return;
    }

    MapWatch watch;
    // Started before the filter goes in, because the filter reads it at the first key or map
    // event.
    watch.clock.start();
    app.installNativeEventFilter(&watch);
    watchRoot();

    std::vector<double> ours;
    std::vector<double> theirs;
    for (auto _ : state) {
        // Runs 21 rounds, 0 to 20; round 0 warms both sides and gives no sample.
        for (int round = 0; round <= rounds; ++round) {
            // Ours: the press reaching us to our panel mapped.
            watch.mapped = 0;
            watch.pressedAt = -1;
            // This blocks until xdotool has ended, and no events are handled meanwhile. The press
            // and the map are both stamped in the wait below, so xdotool's own run is not in the
            // figure.
            QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+space")});
            const bool shown = QTest::qWaitFor(
                [&] { return launcher.window() && watch.mapped == xcb_window_t(launcher.window()->winId()); }, 5000);
            // A round in which the press was not seen, or the panel did not map within 5 s, is
            // left out rather than counted as slow.
            if (shown && watch.pressedAt >= 0 && round > 0)
                ours.push_back(double(watch.mappedAt - watch.pressedAt) / 1e6);
            launcher.close();
            // Lets the events of the closing be handled before rofi's turn.
            QTest::qWait(50);

            // rofi: its start to its window mapped.
            watch.mapped = 0;
            QProcess peer;
            // Taken from the environment as it is now, with the private DISPLAY, so rofi maps on
            // the server being watched.
            peer.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
            // Taken before start(), so rofi's launch as a process counts in its time.
            const qint64 started = watch.clock.nsecsElapsed();
            peer.start(rofi, {QStringLiteral("-show"), QStringLiteral("run")});
            // rofi's window id is not known beforehand, so the first window seen that is not the
            // launcher's is taken for it.
            const bool peerShown = QTest::qWaitFor(
                [&] { return watch.mapped != 0 && (!launcher.window() || watch.mapped != launcher.window()->winId()); },
                5000);
            if (peerShown && round > 0)
                theirs.push_back(double(watch.mappedAt - started) / 1e6);
            peer.kill();
            // rofi has to be gone before the next round, since it grabs the keyboard while it
            // shows and would take the next Alt+Space.
            peer.waitForFinished(5000);
            QTest::qWait(50);
        }
    }
    app.removeNativeEventFilter(&watch);
    if (ours.empty() || theirs.empty()) {
        state.SkipWithError("a window was never mapped");
        return;
    }
    // The sample counters show how many of the 20 rounds counted on each side; the figures come
    // from those alone.
    state.counters["ours_median_ms"] = bench::median(ours);
    state.counters["ours_p90_ms"] = p90(ours);
    state.counters["ours_samples"] = double(ours.size());
    state.counters["rofi_median_ms"] = bench::median(theirs);
    state.counters["rofi_p90_ms"] = p90(theirs);
    state.counters["rofi_samples"] = double(theirs.size());
}
// The single iteration holds all the rounds with their waits, so the benchmark's own time is no
// result; the counters are.
BENCHMARK(BM_HotKeyToPanelBesideRofi)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
