#pragma once

// Conky as the peer of the widget host's benchmarks: its windows with the widgets' hints, and the
// figures of a set of processes taken from /proc.
#include "bench/ProcessFigures.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace vesk::bench {

struct Figures {
    double cpu = 0;
    double switches = 0;
    double residentMB = 0;
    // Time on a processor as the scheduler counts it, in milliseconds: not rounded to the 10-ms
    // tick that the CPU seconds come in, so a process that works a few milliseconds a minute
    // still compares.
    double runMs = 0;
};

// A task's time on a processor so far in nanoseconds, from its schedstat; -1 when unreadable.
inline double runNanoseconds(const QString& schedstatPath)
{
    QFile file(schedstatPath);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    bool ok = false;
    const double ns = file.readAll().split(' ').front().toDouble(&ok);
    return ok ? ns : -1;
}

// CPU seconds, processor time and context switches so far, and resident memory now, of a set of
// processes. The switches and processor time are kept per thread as last seen, so a thread that
// has ended (a pool's idle worker) still counts: sample often enough that none ends unseen after
// working.
class ProcessTally {
public:
    explicit ProcessTally(std::vector<qint64> pids) : m_pids(std::move(pids)) {}

    Figures sample()
    {
        Figures f;
        for (const qint64 pid : m_pids) {
            f.cpu += cpuSeconds(pid);
            f.residentMB += statusKB(QStringLiteral("/proc/%1/status").arg(pid), "VmRSS") / 1024;
            const QString proc = QStringLiteral("/proc/%1/task/").arg(pid);
            for (const QString& task : QDir(proc).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                const QString status = proc + task + QStringLiteral("/status");
                const double now = std::max(0.0, statusKB(status, "voluntary_ctxt_switches"))
                    + std::max(0.0, statusKB(status, "nonvoluntary_ctxt_switches"));
                const QString key = QString::number(pid) + QLatin1Char('/') + task;
                double& seen = m_switches[key];
                seen = std::max(seen, now);
                double& ran = m_runNs[key];
                ran = std::max(ran, runNanoseconds(proc + task + QStringLiteral("/schedstat")));
            }
        }
        for (const auto& [task, count] : m_switches)
            f.switches += count;
        for (const auto& [task, ns] : m_runNs)
            f.runMs += ns / 1e6;
        return f;
    }

private:
    std::vector<qint64> m_pids;
    std::map<QString, double> m_switches;
    std::map<QString, double> m_runNs;
};

// Sleeps for `seconds`, sampling the tallies every second; gives the seconds that passed.
inline double watch(double seconds, const std::vector<ProcessTally*>& tallies)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point begun = Clock::now();
    const Clock::time_point end =
        begun + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (Clock::now() < end) {
        const Clock::duration left = end - Clock::now();
        std::this_thread::sleep_for(std::min<Clock::duration>(std::chrono::seconds(1), left));
        for (ProcessTally* tally : tallies)
            tally->sample();
    }
    return std::chrono::duration<double>(Clock::now() - begun).count();
}

// One Conky window titled `title` at `x`, `y` that redraws `text` every `interval` seconds, below,
// sticky and out of the taskbar and pager as the widgets are.
inline QByteArray conkyConfig(int x, int y, const QByteArray& title, const QByteArray& text, int interval = 60)
{
    return "conky.config = {\n"
           "  out_to_x = true, out_to_console = false, background = false,\n"
           "  own_window = true, own_window_type = 'normal', own_window_transparent = false,\n"
           "  own_window_hints = 'undecorated,below,sticky,skip_taskbar,skip_pager',\n"
           "  own_window_title = '"
        + title
        + "', alignment = 'top_left',\n"
          "  gap_x = "
        + QByteArray::number(x) + ", gap_y = " + QByteArray::number(y)
        + ",\n"
          "  minimum_width = 170, minimum_height = 170, update_interval = "
        + QByteArray::number(interval)
        + ", double_buffer = true,\n"
          "  use_xft = true, font = 'DejaVu Sans:size=12', total_run_times = 0,\n"
          "}\n"
          "conky.text = [[\n"
        + text + "\n]]\n";
}

// The host's figures over a window against the Conky processes' together: the differences of
// CPU seconds and switches, the memory at the end, their ratios, and the memory against one Conky
// process (each draws one window).
inline void recordAgainstConky(benchmark::State& state, const Figures& ours0, const Figures& ours1,
    const Figures& theirs0, const Figures& theirs1, std::size_t conkyProcesses)
{
    const double cpu = ours1.cpu - ours0.cpu, conkyCpu = theirs1.cpu - theirs0.cpu;
    const double sw = ours1.switches - ours0.switches, conkySw = theirs1.switches - theirs0.switches;
    state.counters["host_cpu_s"] = cpu;
    state.counters["conky_cpu_s"] = conkyCpu;
    state.counters["cpu_over_conky"] = conkyCpu > 0 ? cpu / conkyCpu : 0;
    state.counters["host_switches"] = sw;
    state.counters["conky_switches"] = conkySw;
    state.counters["switches_over_conky"] = conkySw > 0 ? sw / conkySw : 0;
    const double run = ours1.runMs - ours0.runMs, conkyRun = theirs1.runMs - theirs0.runMs;
    state.counters["host_run_ms"] = run;
    state.counters["conky_run_ms"] = conkyRun;
    state.counters["run_over_conky"] = conkyRun > 0 ? run / conkyRun : 0;
    state.counters["host_rss_mb"] = ours1.residentMB;
    state.counters["conky_rss_mb"] = theirs1.residentMB;
    state.counters["rss_over_conky"] = theirs1.residentMB > 0 ? ours1.residentMB / theirs1.residentMB : 0;
    const double oneConky = theirs1.residentMB / double(conkyProcesses);
    state.counters["rss_over_one_conky"] = oneConky > 0 ? ours1.residentMB / oneConky : 0;
}

// One iteration: the host's and the Conky processes' figures over `seconds`, recorded on `state`.
inline void measureAgainstConky(benchmark::State& state, qint64 host, const std::vector<qint64>& conkys, double seconds)
{
    ProcessTally ours({host});
    ProcessTally theirs(conkys);
    const Figures ours0 = ours.sample(), theirs0 = theirs.sample();
    state.SetIterationTime(watch(seconds, {&ours, &theirs}));
    recordAgainstConky(state, ours0, ours.sample(), theirs0, theirs.sample(), conkys.size());
}

// Conky processes, one a window, each on a configuration file of its own; ended with the set.
class ConkyWindows {
public:
    ConkyWindows() = default;
    ConkyWindows(const ConkyWindows&) = delete;
    ConkyWindows& operator=(const ConkyWindows&) = delete;
    ~ConkyWindows()
    {
        for (auto& conky : m_processes) {
            conky->terminate();
            conky->waitForFinished(5000);
        }
    }

    // False when the configuration cannot be written.
    bool start(const QString& path, const QByteArray& config)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(config) != config.size())
            return false;
        file.close();
        auto conky = std::make_unique<QProcess>();
        conky->setStandardOutputFile(QProcess::nullDevice());
        conky->setStandardErrorFile(QProcess::nullDevice());
        conky->start(QStringLiteral("conky"), {QStringLiteral("-c"), path});
        m_processes.push_back(std::move(conky));
        return true;
    }

    std::vector<qint64> pids() const
    {
        std::vector<qint64> ids;
        for (const auto& conky : m_processes)
            ids.push_back(conky->processId());
        return ids;
    }

private:
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

// Polls `done` every 100 ms without running an event loop, for at most `seconds`.
inline bool waitFor(const std::function<bool()>& done, int seconds)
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
inline QStringList managedWindows()
{
    QProcess wmctrl;
    wmctrl.start(QStringLiteral("wmctrl"), {QStringLiteral("-l")});
    if (!wmctrl.waitForFinished(5000))
        return {};
    return QString::fromUtf8(wmctrl.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace vesk::bench
