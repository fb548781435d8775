// The settings window opened to its first paint, beside a bare QTabWidget window of the same size
// with three empty tabs opened the same way, in one run.
#include "app/desktop-music/DesktopMusicController.h"
#include "app/intents/WidgetBackgroundExecution.h"
#include "app/notch/QuickPanelController.h"
#include "app/settings/VeskSettings.h"
#include "app/shell/AppUpdater.h"
#include "app/shell/PowerWatcher.h"
#include "app/shell/VeskLifecycle.h"
#include "app/tools/notices/DownloadWatcher.h"
#include "app/tools/notices/HeadphonesWatcher.h"
#include "app/tools/launcher/LauncherController.h"
#include "app/tools/notices/NotchControls.h"
#include "bench/OffscreenApplication.h"
#include "platform/bluetooth/Bluetooth.h"
#include "platform/bundle/Bundle.h"
#include "platform/keys/SimulatedKeyGrabs.h"
#include "platform/login/SimulatedLoginItems.h"
#include "platform/power/Backlight.h"
#include "platform/screens/Pointer.h"
#include "platform/screens/SimulatedScreens.h"
#include "platform/wake/Wake.h"
#include "platform/windows/SimulatedWindows.h"
#include "platform/workspace/SimulatedWorkspace.h"
#include "tests/support/SimulatedLauncher.h"
#include "tests/support/SimulatedModel.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QIcon>
#include <QPixmap>
#include <QTabWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace {

using namespace vesk;

// The whole run's home and folders, set before anything reads them.
const QTemporaryDir& home()
{
    // Built on the first call only, and the variables are set in the same initializer, so no
    // caller can get the path before they are in place. The object is never destroyed, so the
    // folder outlasts the shell that uses it.
    static QTemporaryDir* dir = [] {
        auto* made = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/tallowmere-settings-bench-XXXXXX"));
        qputenv("HOME", QFile::encodeName(made->path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(made->path() + QStringLiteral("/config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(made->path() + QStringLiteral("/data")));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(made->path() + QStringLiteral("/cache")));
        return made;
    }();
    return *dir;
}

// The shell on simulated backends, as the settings window finds it when it first opens.
struct Shell {
    // Members are built in the order they are declared, and later ones are handed earlier ones, so
    // that order matters. This one comes first: its argument calls home(), which points the
    // environment at the temporary folders before any other member exists.
    test::SimulatedModel core{home().path() + QStringLiteral("/defaults")};
    platform::screens::SimulatedScreens screens{*core.defaults};
    platform::windows::SimulatedWindows windows;
    platform::screens::SimulatedPointer pointer;
    platform::wake::SimulatedWake wake;
    platform::workspace::SimulatedWorkspace workspace;
    platform::login::SimulatedLoginItems loginItems;
    PowerWatcher powerWatcher{core.power, core.widgets, core.clock};
    platform::keys::SimulatedKeyGrabs keys;
    platform::windows::SimulatedClientWindows clientWindows;
    platform::power::SimulatedKeepAwake keepAwake;
    platform::screens::SimulatedColorSampler sampler;
    // Needs a QGuiApplication already running, because the clipboard is fetched while the shell is
    // being built.
    LauncherController launcher{LauncherController::Platform{core.clock, core.executor, *core.defaults, keys, screens,
        pointer, windows, workspace, clientWindows, keepAwake, sampler, *QGuiApplication::clipboard(), home().path(),
        home().path() + QStringLiteral("/data")}};
    platform::power::SimulatedBacklight backlight;
    platform::bluetooth::SimulatedBluetooth bluetooth;
    NotchControls notchControls{*core.defaults, core.clock, keys, backlight};
    DownloadWatcher downloads{*core.defaults, core.clock, core.executor};
    HeadphonesWatcher headphones{*core.defaults, core.clock, bluetooth};
    // Works in an install folder under the temporary home. The first callback answers false and
    // the second ignores the address it is given, so nothing is opened from here.
    AppUpdater updater{*core.defaults, core.clock, core.executor, platform::bundle::Bundle::main(),
        platform::updates::UpdaterHost{home().path() + QStringLiteral("/install"), {}, QStringLiteral("x86_64"), {},
            [] { return false; }, [](const QUrl&) {}}};
    WidgetBackgroundExecution widgetExecution;
    DesktopMusicController player{
        DesktopMusicController::Platform{core.store, core.clock, *core.defaults, screens, &windows}};
    // The last entry supplies an icon without looking one up: a plain black square of 16 × 16
    // pixels.
    QuickPanelController panel{
        QuickPanelController::Platform{core.clock, core.executor, *core.defaults, screens, windows, pointer, wake, [] {
                                           QPixmap image(16, 16);
                                           image.fill(Qt::black);
                                           return QIcon(image);
                                       }}};
    // Declared last because it is handed the services above. The panel and the player are not
    // among them; they follow through configure() in the constructor.
    VeskLifecycle lifecycle{VeskLifecycle::Platform{core.clock, core.executor, *core.defaults, screens, windows,
                                [] { return false; }, [] { return true; }},
        VeskLifecycle::Services{
            powerWatcher, launcher, notchControls, downloads, headphones, updater, widgetExecution}};

    Shell()
    {
        // The one display is set first, so both lifecycle calls below run with a screen present.
        screens.setDisplays({platform::screens::SimulatedScreens::builtInDisplay()});
        lifecycle.configure(core.model, panel, &player);
        lifecycle.applicationDidFinishLaunching();
    }
};

// Stops the clock at the window's first paint.
class FirstPaint final : public QObject {
public:
    bool painted = false;
    // A filter sees an event before the window does, and returning false lets it through, so the
    // window still paints. It is installed on the window alone, so a child's paint does not set
    // the flag.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

// Times one window per iteration, from before `make` builds it until its first paint has been
// handled, and reports that through SetIterationTime. Taking the window down comes after the
// reading and is not counted.
void openToFirstPaint(benchmark::State& state, const std::function<std::unique_ptr<QWidget>()>& make)
{
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        FirstPaint paint;
        auto window = make();
        window->installEventFilter(&paint);
        window->show();
        // Each call handles pending events for up to 5 ms. The paint is delivered inside such a
        // call, so the flag is seen only after the window has finished painting, along with
        // whatever else that call handled.
        while (!paint.painted)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Nanoseconds to the seconds the library expects: 25,000,000 ns becomes 0.025, shown as 25
        // ms.
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        window->removeEventFilter(&paint);
        window.reset();
        // processEvents does not carry out deleteLater() when called outside a running event loop,
        // so these deletions are flushed by hand. Otherwise leftovers of one window would pile up
        // over the iterations.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void SettingsWindow(benchmark::State& state)
{
    bench::offscreenApplication("SettingsBench");
    // Built once, after the application it depends on and before any timer starts, so the figure
    // covers the window and not the shell. Every iteration opens its window on this same shell.
    static Shell* shell = new Shell;
    openToFirstPaint(state, [] {
        // The window gets the very services the lifecycle was built with, so both work on the same
        // objects.
        auto settings = std::make_unique<VeskSettings>(shell->core.model, shell->panel, shell->player, shell->lifecycle,
            VeskSettings::Platform{
                *shell->core.defaults, shell->core.clock, shell->core.executor, shell->workspace, shell->loginItems},
            VeskLifecycle::Services{shell->powerWatcher, shell->launcher, shell->notchControls, shell->downloads,
                shell->headphones, shell->updater, shell->widgetExecution});
        // The same 875 goes into the bare window's height below; change both together, or the two
        // sizes no longer match.
        settings->setVisibleHeight(875);
        return settings;
    });
}

void BareTabWindow(benchmark::State& state)
{
    bench::offscreenApplication("SettingsBench");
    openToFirstPaint(state, [] {
        auto tabs = std::make_unique<QTabWidget>();
        tabs->setFixedSize(VeskSettings::width, VeskSettings::height(875));
        // addTab gives each page to the tab widget, so the pages are deleted with the window at
        // the end of the iteration.
        for (const char* title : {"General", "Desk Pet", "Shortcuts"})
            tabs->addTab(new QWidget, QString::fromLatin1(title));
        return tabs;
    });
}

} // namespace

// Manual time makes the library use the reported seconds instead of its own clock, which would
// include the teardown. Benchmarks run in the order they are registered, so the bare window is
// normally timed before the shell exists. Both take 30 iterations, so the two averages rest on
// equally many openings.
BENCHMARK(BareTabWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(SettingsWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
