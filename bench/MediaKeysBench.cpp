// The volume key on a private desktop: xdotool presses XF86AudioRaiseVolume (and lowers again) 200
// times while the notch controls hold the grabs, and the time from the X press reaching this
// process to the model taking the new level (`setVolume`, seen as its volume preview changing) is
// sampled. Counters: the median and the 90th percentile in milliseconds (goal: median at most 1 ms),
// and the main loop's wake-ups over 3 s with no key pressed, beside the same program before the
// controls were made (goal: the controls add none).
#include "app/desktop-music/DesktopMusicStore.h"
#include "app/notch/NotchGlances.h"
#include "app/notch/QuickPanelController.h"
#include "app/shell/VeskModel.h"
#include "app/shell/readings/AudioHardware.h"
#include "app/tools/notices/NotchControls.h"
#include "bench/PrivateDesktop.h"
#include "platform/audio/AudioBackend.h"
#include "platform/clock/SystemClock.h"
#include "platform/defaults/Defaults.h"
#include "platform/executor/ThreadPoolExecutor.h"
#include "platform/keys/MediaKeyEvents.h"
#include "platform/keys/linux/X11KeyGrabs.h"
#include "platform/network/SimulatedNetwork.h"
#include "platform/performance/SimulatedPerformance.h"
#include "platform/power/Backlight.h"
#include "platform/power/SimulatedPower.h"
#include "platform/screens/Pointer.h"
#include "platform/screens/SimulatedScreens.h"
#include "platform/volumes/SimulatedVolumes.h"
#include "platform/wake/Wake.h"
#include "platform/widgets/SimulatedWidgetCenter.h"
#include "platform/windows/SimulatedWindows.h"
#include "shared/VeskSnapshot.h"
#include "tests/support/TestEnvironment.h"

#include <benchmark/benchmark.h>

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QIcon>
#include <QPixmap>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <xcb/xcb.h>

#include <algorithm>
#include <vector>

namespace {

using namespace vesk;

// Notes when a key press reaches the process, before any other filter sees it.
class PressClock final : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType == "xcb_generic_event_t"
            && (static_cast<xcb_generic_event_t*>(message)->response_type & 0x7f) == XCB_KEY_PRESS)
            pressed.start();
        return false;
    }
    QElapsedTimer pressed;
};

void BM_VolumeKeyToSetVolume(benchmark::State& state)
{
    static int argc = 1;
    static char name[] = "MediaKeysBench";
    static char* argv[] = {name, nullptr};
    static bench::PrivateDesktop desktop;
    // The servers start under a bare application; the widgets' one then opens on their display.
    static const QString failed = [] {
        QCoreApplication boot(argc, argv);
        return desktop.start();
    }();
    if (!failed.isEmpty()) {
        state.SkipWithError(failed.toStdString().c_str());
        return;
    }
    // Never destroyed: a static application would outlive Qt's own statics, which its destructor needs.
    static QApplication& app = *new QApplication(argc, argv);
    test::TestEnvironment home;

    platform::clock::SystemClock clock;
    platform::executor::ThreadPoolExecutor executor;
    auto defaults = platform::defaults::Defaults::isolated(home.makeFolder(QStringLiteral("defaults")));
    auto backend = platform::audio::AudioBackend::make(platform::Services(QString()));
    AudioHardware hardware(*backend.objects);
    if (!QTest::qWaitFor([&] { return !hardware.outputs().empty(); }, 10000)) {
        state.SkipWithError("no sound output");
        return;
    }
    platform::power::SimulatedPower power;
    platform::performance::SimulatedPerformance performance;
    platform::network::SimulatedNetwork network;
    platform::volumes::SimulatedVolumes volumes;
    platform::widgets::SimulatedWidgetCenter widgets;
    DesktopMusicStore store{VeskSnapshot::file()};
    VeskModel model(VeskModel::Platform{clock, executor, *defaults, hardware, power, performance, network, volumes,
        widgets, store, VeskSnapshot::groupID(), false});
    model.startObservingAudioOutput();
    (void)QTest::qWaitFor([&] { return model.audio().adjustable && model.audio().volume; }, 10000);

    platform::screens::SimulatedScreens screens{*defaults};
    screens.setDisplays({platform::screens::SimulatedScreens::builtInDisplay()});
    platform::windows::SimulatedWindows windows;
    platform::screens::SimulatedPointer pointer;
    platform::wake::SimulatedWake wake;
    QuickPanelController panel(
        QuickPanelController::Platform{clock, executor, *defaults, screens, windows, pointer, wake, [] {
                                           QPixmap image(16, 16);
                                           image.fill(Qt::black);
                                           return QIcon(image);
                                       }});
    panel.install(model, [](Module) {});
    QTest::qWait(200);

    // The main loop's wake-ups over 3 s with nothing pressed, less the one of the timer ending them.
    const auto idleWakeups = [] {
        int wakeups = 0;
        QTest::qWait(500);
        const auto counting = QObject::connect(
            QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, [&] { ++wakeups; });
        QEventLoop idle;
        QTimer::singleShot(3000, &idle, &QEventLoop::quit);
        idle.exec();
        QObject::disconnect(counting);
        return std::max(0, wakeups - 1);
    };
    const int wakeupsWithoutControls = idleWakeups();

    platform::keys::X11KeyGrabs keys;
    platform::power::SimulatedBacklight backlight;
    NotchControls controls(*defaults, clock, keys, backlight);
    controls.install(model, panel);
    controls.setWanted(true);
    if (!panel.glances().canShowGlance() || controls.grabs().empty()) {
        state.SkipWithError("the volume keys are not grabbed");
        return;
    }
    // Idle with the grabs held, beside the same program without the controls.
    state.counters["idle_wakeups"] = idleWakeups();
    state.counters["idle_wakeups_without_controls"] = wakeupsWithoutControls;

    PressClock presses;
    app.installNativeEventFilter(&presses);
    std::vector<double> samples;
    qint64 taken = -1;
    QObject::connect(&model, &VeskModel::volumePreviewChanged, [&] {
        if (presses.pressed.isValid())
            taken = presses.pressed.nsecsElapsed();
    });

    for (auto _ : state) {
        for (int i = 0; i < 200; ++i) {
            taken = -1;
            presses.pressed.invalidate();
            QProcess::execute(QStringLiteral("xdotool"),
                {QStringLiteral("key"),
                    i % 2 ? QStringLiteral("XF86AudioLowerVolume") : QStringLiteral("XF86AudioRaiseVolume")});
            (void)QTest::qWaitFor([&] { return taken >= 0; }, 5000);
            if (taken >= 0)
                samples.push_back(double(taken) / 1e6);
        }
    }
    std::sort(samples.begin(), samples.end());
    if (samples.empty()) {
        state.SkipWithError("no press reached setVolume");
        return;
    }
    state.counters["samples"] = double(samples.size());
    state.counters["median_ms"] = samples[samples.size() / 2];
    state.counters["p90_ms"] = samples[samples.size() * 9 / 10];

    app.removeNativeEventFilter(&presses);
}
BENCHMARK(BM_VolumeKeyToSetVolume)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
