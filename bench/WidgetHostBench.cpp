// The widget host showing the clock in its three sizes, side by side with Conky drawing the time, the
// date and the zone once a minute in three windows with the same hints (below, sticky, out of the
// taskbar and pager), on one private X server with openbox. Over ten minutes, the host against the
// three Conky processes together: CPU seconds, context switches of every thread, resident memory.
// Goals: CPU at most 1×, context switches at most 2×, memory at most 2.5× Conky's.
// VESK_BENCH_SECONDS shortens the window for a trial run.
#include "bench/PrivateDesktop.h"
#include "bench/ConkyPeer.h"
#include "platform/widgets/host/PlacedWidget.h"
#include "platform/widgets/host/WidgetStore.h"
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace vesk;

QString host()
{
    return QStringLiteral(VESK_BUNDLE_DIR "/lib/tallowmere/tallowmere-widget-host");
}

double window()
{
    const int seconds = qEnvironmentVariableIntValue("VESK_BENCH_SECONDS");
    return seconds > 0 ? seconds : 600;
}

// One Conky window at `x`, `y` with the time, the date and the zone, redrawn every minute.
QByteArray conkyConfig(int x, int y)
{
    return bench::conkyConfig(x, y, "conky clock", "${time %H:%M}\n${time %A %d %B}\n${time %Z}");
}

void ClocksBesideConky(benchmark::State& state)
{
    static int argc = 1;
    static char name[] = "WidgetHostBench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    if (QStandardPaths::findExecutable(QStringLiteral("conky")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("wmctrl")).isEmpty()) {
        state.SkipWithError("conky or wmctrl is missing");
        return;
    }
    test::TestEnvironment home;
    qunsetenv("TALLOWMERE_SIMULATE");
    bench::PrivateDesktop desktop;
    if (const QString error = desktop.start(); !error.isEmpty()) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }

    platform::widgets::WidgetStore store(home.configHome() + QStringLiteral("/gr.marovin.vesk.widget/widgets.json"));
    std::vector<platform::widgets::PlacedWidget> clocks;
    const std::vector<std::pair<QString, Point>> placed{{QStringLiteral("small"), {80, 700}},
        {QStringLiteral("medium"), {300, 700}}, {QStringLiteral("large"), {80, 200}}};
    for (const auto& [family, position] : placed)
        clocks.push_back({QUuid::createUuid(), QStringLiteral("vesk.clock"), family, QString(), position, {}});
    if (!store.save(clocks)) {
        state.SkipWithError("the widgets could not be stored");
        return;
    }

    QProcess widgets;
    widgets.setStandardOutputFile(QProcess::nullDevice());
    widgets.setStandardErrorFile(QProcess::nullDevice());
    widgets.start(host(), {});
    bench::ConkyWindows conkys;
    const std::vector<std::pair<int, int>> conkyPlaces{{1100, 80}, {1320, 80}, {1100, 400}};
    for (std::size_t i = 0; i < conkyPlaces.size(); ++i)
        if (!conkys.start(home.home() + QStringLiteral("/conky%1.conf").arg(i),
                conkyConfig(conkyPlaces[i].first, conkyPlaces[i].second)))
            return state.SkipWithError("no Conky configuration");
    // Three Conky windows and the host's three.
    const auto allShown = [] {
        const QStringList lines = bench::managedWindows();
        return lines.size() >= 6 && lines.filter(QStringLiteral("conky clock")).size() == 3;
    };
    if (!widgets.waitForStarted(5000) || !bench::waitFor(allShown, 20)) {
        state.SkipWithError("the host or Conky showed no window");
        return;
    }
    std::this_thread::sleep_for(std::chrono::seconds(10)); // laid out, fonts loaded, settled
    const std::vector<qint64> conkyPids = conkys.pids();

    for (auto _ : state) {
        bench::measureAgainstConky(state, widgets.processId(), conkyPids, window());
        state.counters["host_running"] = widgets.state() == QProcess::Running;
    }
    widgets.terminate();
    widgets.waitForFinished(5000);
}
BENCHMARK(ClocksBesideConky)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace
