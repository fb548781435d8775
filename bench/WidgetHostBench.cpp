// The widget host showing the clock in its three sizes, side by side with Conky drawing the time, the
// date and the zone once a minute in three windows with the same hints (below, sticky, out of the
// taskbar and pager), on one private X server with openbox. Over ten minutes, the host against the
// three Conky processes together: CPU seconds, context switches of every thread, resident memory.
// Goals: CPU at most 1×, context switches at most 2×, memory at most 2.5× Conky's.
// VESK_BENCH_SECONDS shortens the window for a trial run.
#include "bench/PrivateDesktop.h"
#include "bench/ProcessFigures.h"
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

// Voluntary and forced context switches of all threads of a process so far.
double switches(qint64 pid)
{
    const QString proc = QStringLiteral("/proc/%1").arg(pid);
    double sum = 0;
    for (const QString& task : QDir(proc + QStringLiteral("/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString status = proc + QStringLiteral("/task/") + task + QStringLiteral("/status");
        sum += std::max(0.0, bench::statusKB(status, "voluntary_ctxt_switches"))
            + std::max(0.0, bench::statusKB(status, "nonvoluntary_ctxt_switches"));
    }
    return sum;
}

struct Figures {
    double cpu = 0;
    double switches = 0;
    double residentMB = 0;
};

Figures figures(const std::vector<qint64>& pids)
{
    Figures f;
    for (const qint64 pid : pids) {
        f.cpu += bench::cpuSeconds(pid);
        f.switches += switches(pid);
        f.residentMB += bench::statusKB(QStringLiteral("/proc/%1/status").arg(pid), "VmRSS") / 1024;
    }
    return f;
}

// One Conky window at `x`, `y` with the time, the date and the zone, redrawn every minute.
QByteArray conkyConfig(int x, int y)
{
    return "conky.config = {\n"
           "  out_to_x = true, out_to_console = false, background = false,\n"
           "  own_window = true, own_window_type = 'normal', own_window_transparent = false,\n"
           "  own_window_hints = 'undecorated,below,sticky,skip_taskbar,skip_pager',\n"
           "  own_window_title = 'conky clock', alignment = 'top_left',\n"
           "  gap_x = "
        + QByteArray::number(x) + ", gap_y = " + QByteArray::number(y)
        + ",\n"
          "  minimum_width = 170, minimum_height = 170, update_interval = 60, double_buffer = true,\n"
          "  use_xft = true, font = 'DejaVu Sans:size=12', total_run_times = 0,\n"
          "}\n"
          "conky.text = [[\n${time %H:%M}\n${time %A %d %B}\n${time %Z}\n]]\n";
}

bool waitFor(const std::function<bool()>& done, int seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

// The managed windows' lines, as `wmctrl -l` lists them.
QStringList managed()
{
    QProcess wmctrl;
    wmctrl.start(QStringLiteral("wmctrl"), {QStringLiteral("-l")});
    if (!wmctrl.waitForFinished(5000))
        return {};
    return QString::fromUtf8(wmctrl.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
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
    std::vector<std::unique_ptr<QProcess>> conkys;
    const std::vector<std::pair<int, int>> conkyPlaces{{1100, 80}, {1320, 80}, {1100, 400}};
    for (std::size_t i = 0; i < conkyPlaces.size(); ++i) {
        const QString config = home.home() + QStringLiteral("/conky%1.conf").arg(i);
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return state.SkipWithError("no Conky configuration");
        file.write(conkyConfig(conkyPlaces[i].first, conkyPlaces[i].second));
        file.close();
        auto conky = std::make_unique<QProcess>();
        conky->setStandardOutputFile(QProcess::nullDevice());
        conky->setStandardErrorFile(QProcess::nullDevice());
        conky->start(QStringLiteral("conky"), {QStringLiteral("-c"), config});
        conkys.push_back(std::move(conky));
    }
    // Three Conky windows and the host's three.
    const auto allShown = [] {
        const QStringList lines = managed();
        return lines.size() >= 6 && lines.filter(QStringLiteral("conky clock")).size() == 3;
    };
    if (!widgets.waitForStarted(5000) || !waitFor(allShown, 20)) {
        state.SkipWithError("the host or Conky showed no window");
        return;
    }
    std::this_thread::sleep_for(std::chrono::seconds(10)); // laid out, fonts loaded, settled
    std::vector<qint64> conkyPids;
    for (const auto& conky : conkys)
        conkyPids.push_back(conky->processId());
    const std::vector<qint64> hostPid{widgets.processId()};

    for (auto _ : state) {
        const Figures ours0 = figures(hostPid), theirs0 = figures(conkyPids);
        const auto begun = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(window()));
        const Figures ours1 = figures(hostPid), theirs1 = figures(conkyPids);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count());
        const double cpu = ours1.cpu - ours0.cpu, conkyCpu = theirs1.cpu - theirs0.cpu;
        const double sw = ours1.switches - ours0.switches, conkySw = theirs1.switches - theirs0.switches;
        state.counters["host_cpu_s"] = cpu;
        state.counters["conky_cpu_s"] = conkyCpu;
        state.counters["cpu_over_conky"] = conkyCpu > 0 ? cpu / conkyCpu : 0;
        state.counters["host_switches"] = sw;
        state.counters["conky_switches"] = conkySw;
        state.counters["switches_over_conky"] = conkySw > 0 ? sw / conkySw : 0;
        state.counters["host_rss_mb"] = ours1.residentMB;
        state.counters["conky_rss_mb"] = theirs1.residentMB;
        state.counters["rss_over_conky"] = theirs1.residentMB > 0 ? ours1.residentMB / theirs1.residentMB : 0;
        // Each Conky process draws one window; the host draws three.
        const double oneConky = theirs1.residentMB / double(conkyPids.size());
        state.counters["rss_over_one_conky"] = oneConky > 0 ? ours1.residentMB / oneConky : 0;
        state.counters["host_running"] = widgets.state() == QProcess::Running;
    }
    widgets.terminate();
    widgets.waitForFinished(5000);
    for (auto& conky : conkys) {
        conky->terminate();
        conky->waitForFinished(5000);
    }
}
BENCHMARK(ClocksBesideConky)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace
