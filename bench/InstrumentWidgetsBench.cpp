// The instrument widgets on one private X server with openbox, a bus and a sound server. First the
// built widget host showing the overview (medium) and the CPU, power and storage widgets (small)
// for 960 s, one 900 s reload round included, beside Conky at a 60 s update showing the CPU, the
// battery, the root file system and the network state in four windows of the same hints: CPU
// seconds, context switches of all threads and resident memory of each side. Then the refresh
// button of a CPU widget in the host's own parts: from the tap to the repainted widget, the median
// of ten taps. Goals: CPU at most Conky's, switches at most twice, memory at most three times, the
// tap repainted within 0.5 s. VESK_BENCH_SECONDS shortens the first window for a trial run.
#include "bench/ConkyPeer.h"
#include "bench/PrivateDesktop.h"
#include "platform/appearance/SimulatedDesktopAppearance.h"
#include "platform/clock/SystemClock.h"
#include "platform/defaults/Defaults.h"
#include "platform/intents/IntentRegistry.h"
#include "platform/ipc/MainProgramClient.h"
#include "platform/login/SimulatedLoginItems.h"
#include "platform/screens/linux/LinuxScreens.h"
#include "platform/services/Services.h"
#include "platform/widgets/WidgetExtension.h"
#include "platform/widgets/host/DesktopWidgetWindow.h"
#include "platform/widgets/host/DesktopWidgets.h"
#include "platform/widgets/host/LocalWidgetCenter.h"
#include "platform/widgets/host/PlacedWidget.h"
#include "platform/widgets/host/WidgetHost.h"
#include "platform/widgets/host/WidgetStore.h"
#include "platform/widgets/host/WidgetTimeline.h"
#include "platform/windows/linux/LinuxWindows.h"
#include "tests/support/TestEnvironment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QUuid>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

using namespace vesk;

double window()
{
    const int seconds = qEnvironmentVariableIntValue("VESK_BENCH_SECONDS");
    return seconds > 0 ? seconds : 960;
}

// The private desktop and the application of this process, made once before the first benchmark.
struct Setting {
    test::TestEnvironment home;
    bench::PrivateDesktop desktop;
    QString error;
    std::unique_ptr<QApplication> application;
};

Setting& setting()
{
    static Setting* made = [] {
        auto* s = new Setting;
        qunsetenv("TALLOWMERE_SIMULATE");
        s->error = s->desktop.start();
        static int argc = 1;
        static char name[] = "InstrumentWidgetsBench";
        static char* argv[] = {name, nullptr};
        s->application = std::make_unique<QApplication>(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        return s;
    }();
    return *made;
}

platform::widgets::PlacedWidget placed(const char* kind, const char* family, Point position)
{
    return {QUuid::createUuid(), QString::fromLatin1(kind), QString::fromLatin1(family), QString(), position, {}};
}

void HostBesideConky(benchmark::State& state)
{
    Setting& s = setting();
    if (!s.error.isEmpty())
        return state.SkipWithError(s.error.toStdString().c_str());
    if (QStandardPaths::findExecutable(QStringLiteral("conky")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("wmctrl")).isEmpty())
        return state.SkipWithError("conky or wmctrl is missing");

    platform::widgets::WidgetStore store(s.home.configHome() + QStringLiteral("/gr.marovin.vesk.widget/widgets.json"));
    if (!store.save({placed("vesk.overview", "medium", {80, 80}), placed("vesk.cpu", "small", {80, 300}),
            placed("vesk.power", "small", {280, 300}), placed("vesk.storage", "small", {480, 300})}))
        return state.SkipWithError("the widgets could not be stored");
    QProcess host;
    host.setStandardOutputFile(QProcess::nullDevice());
    host.setStandardErrorFile(QProcess::nullDevice());
    host.start(QStringLiteral(VESK_BUNDLE_DIR "/lib/tallowmere/tallowmere-widget-host"), {});

    const std::vector<QByteArray> texts{"CPU ${cpu cpu0}%", "Battery ${battery_percent}%", "/ ${fs_used_perc /}% used",
        "Network ${if_gw}up${else}down${endif}"};
    bench::ConkyWindows conkys;
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (!conkys.start(s.home.home() + QStringLiteral("/conky-instrument%1.conf").arg(i),
                bench::conkyConfig(1100 + 220 * int(i % 2), 80 + 220 * int(i / 2), "conky instrument", texts[i])))
            return state.SkipWithError("no Conky configuration");
    const auto allShown = [] {
        const QStringList lines = bench::managedWindows();
        return lines.size() >= 8 && lines.filter(QStringLiteral("conky instrument")).size() == 4;
    };
    if (!host.waitForStarted(5000) || !bench::waitFor(allShown, 20))
        return state.SkipWithError("the host or Conky showed no window");
    bench::waitFor([] { return false; }, 10); // laid out, first timelines made, settled
    const std::vector<qint64> conkyPids = conkys.pids();

    for (auto _ : state) {
        bench::measureAgainstConky(state, host.processId(), conkyPids, window());
        state.counters["host_running"] = host.state() == QProcess::Running;
    }
    host.terminate();
    host.waitForFinished(5000);
}
BENCHMARK(HostBesideConky)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// Runs the event loop until `done` holds or `seconds` pass.
bool processUntil(const std::function<bool()>& done, double seconds)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < seconds * 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// Counts the paints of one view.
class PaintCounter final : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

void RefreshTapToRepaint(benchmark::State& state)
{
    Setting& s = setting();
    if (!s.error.isEmpty())
        return state.SkipWithError(s.error.toStdString().c_str());
    platform::clock::SystemClock clock;
    platform::widgets::WidgetHost plugin(
        QStringLiteral(VESK_BUNDLE_DIR "/lib/tallowmere/widgets/libtallowmere_widget.so"));
    if (!plugin.load())
        return state.SkipWithError(plugin.errorString().toStdString().c_str());
    platform::widgets::WidgetStore store(s.home.home() + QStringLiteral("/tap-widgets.json"));
    platform::windows::LinuxWindows windows;
    auto defaults = platform::defaults::Defaults::isolated(s.home.makeFolder(QStringLiteral("tap-defaults")));
    platform::screens::LinuxScreens screens(*defaults);
    platform::login::SimulatedLoginItems login;
    platform::appearance::SimulatedDesktopAppearance appearance;
    platform::intents::IntentRegistry intents;
    platform::ipc::MainProgramClient mainProgram(clock);
    platform::widgets::DesktopWidgets widgets(
        {*plugin.extension(), store, clock, windows, screens, login, appearance, intents, mainProgram});
    platform::widgets::LocalWidgetCenter center(widgets);
    plugin.extension()->registerIntents(intents, center);
    widgets.start();
    const QUuid id =
        widgets.add(QStringLiteral("vesk.cpu"), platform::widgets::WidgetFamily::small, QString(), {60, 60});
    platform::widgets::WidgetTimeline* timeline = widgets.timeline(id);
    QWidget& face = widgets.window(id)->content();
    auto* refresh = face.findChild<QAbstractButton*>(QStringLiteral("widget-refresh"));
    if (!timeline || !processUntil([&] { return !timeline->building() && refresh && refresh->isVisible(); }, 10))
        return state.SkipWithError("the cpu widget showed no timeline");
    PaintCounter counter;
    face.installEventFilter(&counter);
    std::vector<double> taps;
    for (auto _ : state) {
        for (int tap = 0; tap < 10; ++tap) {
            processUntil([] { return false; }, 0.5);
            // The paint that counts is the first after the new entry, often in the same turn.
            std::optional<int> paintsAtEntry;
            const auto connection = QObject::connect(
                timeline, &platform::widgets::WidgetTimeline::entryChanged, [&] { paintsAtEntry = counter.paints; });
            QElapsedTimer took;
            took.start();
            refresh->click();
            const bool painted = processUntil([&] { return paintsAtEntry && counter.paints > *paintsAtEntry; }, 5);
            QObject::disconnect(connection);
            if (!painted)
                return state.SkipWithError(paintsAtEntry ? "a tap's entry was not painted" : "a tap brought no entry");
            taps.push_back(double(took.nsecsElapsed()) / 1e9);
        }
        std::sort(taps.begin(), taps.end());
        state.SetIterationTime(taps[taps.size() / 2]);
        state.counters["tap_to_repaint_median_s"] = taps[taps.size() / 2];
        state.counters["tap_to_repaint_max_s"] = taps.back();
    }
    face.removeEventFilter(&counter);
}
BENCHMARK(RefreshTapToRepaint)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
