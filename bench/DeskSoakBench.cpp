// The whole desk for an hour (VESK_BENCH_MINUTES shortens it): the main program with every surface
// on, the desktop player and the widget host on a private desktop with mpv and the calendar store,
// one disturbance from the table every 30 s. Every minute each program's RSS, CPU, open descriptors,
// threads and wake-ups a second; after each disturbance its descriptors and threads against its
// usual counts, the median of minutes 5 to 10 (one sample can catch a program just started again).
// First a quiet minute: the whole desk's CPU beside `top -d 1`'s.
// Goals: RSS at the end at most 1.05x minute 5's; descriptors and threads back to their usual counts
// after each disturbance; every disturbance survived; the quiet desk's CPU at most top's.
#include "bench/ProcessFigures.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WholeDesk.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

using namespace vesk;
using test::WholeDesk;

int minutes()
{
    const int set = qEnvironmentVariableIntValue("VESK_BENCH_MINUTES");
    return set > 0 ? set : 60;
}

struct Sample {
    qint64 pid = 0;
    WholeDesk::Figures figures;
};

// Every program's figures now.
std::map<QString, Sample> sample(const WholeDesk& desk)
{
    std::map<QString, Sample> all;
    for (const auto& [name, pid] : desk.programs())
        if (const auto f = WholeDesk::figures(pid))
            all[name] = {pid, *f};
    return all;
}

int median(std::vector<int> values)
{
    if (values.empty())
        return 0;
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Descriptors and threads of one program, sampled right after a disturbance and just before the next.
struct Counts {
    std::vector<int> usualDescriptors; // minutes 5 to 10
    std::vector<int> usualThreads;
    std::vector<std::pair<int, int>> afterDisturbance;
    std::vector<std::pair<int, int>> beforeNext;
};

double deskCpu(const WholeDesk& desk)
{
    double total = 0;
    for (const auto& [name, s] : sample(desk))
        total += s.figures.cpuSeconds;
    return total;
}

void WholeDeskForAnHour(benchmark::State& state)
{
    static int argc = 1;
    static char name[] = "DeskSoakBench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    test::TestEnvironment home;
    WholeDesk desk;
    if (const QString failed = desk.start(); !failed.isEmpty()) {
        state.SkipWithError(failed.toStdString().c_str());
        return;
    }
    QTest::qWait(30'000); // start-up reads settle

    // A quiet minute: the desk against top refreshing once a second beside it.
    QProcess top;
    if (!bench::startTop(top)) {
        state.SkipWithError("top did not start");
        return;
    }
    const double deskBefore = deskCpu(desk);
    const double topBefore = bench::cpuSeconds(top.processId());
    QTest::qWait(60'000);
    const double quietDesk = deskCpu(desk) - deskBefore;
    const double quietTop = bench::cpuSeconds(top.processId()) - topBefore;
    top.kill();
    top.waitForFinished();

    std::map<QString, Sample> minute5;
    std::map<QString, Sample> last = sample(desk);
    std::map<QString, Counts> counts;
    int survived = 0;
    int disturbed = 0;
    std::size_t next = 0;
    QElapsedTimer clock;
    clock.start();
    std::fprintf(stderr, "minute program rss_kB cpu_%% fds threads wakeups_per_s\n");
    for (auto _ : state) {
        for (int half = 1; half <= 2 * minutes(); ++half) {
            const WholeDesk::Disturbance disturbance =
                WholeDesk::disturbances()[next++ % WholeDesk::disturbances().size()];
            QString outcome = desk.disturb(disturbance);
            if (outcome.isEmpty())
                outcome = desk.survival();
            ++disturbed;
            if (outcome.isEmpty())
                ++survived;
            else
                std::fprintf(stderr, "%s: %s\n", qPrintable(WholeDesk::name(disturbance)), qPrintable(outcome));
            if (half > 10)
                for (const auto& [program, now] : sample(desk))
                    counts[program].afterDisturbance.emplace_back(now.figures.descriptors, now.figures.threads);
            // The rest of the half minute, then the minute's figures.
            const qint64 due = half * 30'000LL;
            if (clock.elapsed() < due - 1'000)
                QTest::qWait(int(due - 1'000 - clock.elapsed()));
            if (half > 10)
                for (const auto& [program, now] : sample(desk))
                    counts[program].beforeNext.emplace_back(now.figures.descriptors, now.figures.threads);
            if (clock.elapsed() < due)
                QTest::qWait(int(due - clock.elapsed()));
            if (half % 2)
                continue;
            const auto now = sample(desk);
            for (const auto& [program, s] : now) {
                // A program started again within the minute has no rate yet: -1.
                const auto before = last.find(program);
                const bool same = before != last.end() && before->second.pid == s.pid;
                const WholeDesk::Figures& f = s.figures;
                std::fprintf(stderr, "%d %s %.0f %.2f %d %d %.1f\n", half / 2, qPrintable(program), f.rssKB,
                    same ? 100 * (f.cpuSeconds - before->second.figures.cpuSeconds) / 60 : -1.0, f.descriptors,
                    f.threads, same ? (f.switches - before->second.figures.switches) / 60 : -1.0);
            }
            last = now;
            if (half / 2 == 5)
                minute5 = now;
            if (half / 2 >= 5 && half / 2 <= 10)
                for (const auto& [program, s] : now) {
                    counts[program].usualDescriptors.push_back(s.figures.descriptors);
                    counts[program].usualThreads.push_back(s.figures.threads);
                }
        }
        state.SetIterationTime(double(clock.elapsed()) / 1000);
    }
    const auto end = sample(desk);
    for (const auto& [program, s] : end) {
        const QString key = QString(program).replace(u' ', u'_');
        if (minute5.count(program) && minute5[program].figures.rssKB > 0)
            state.counters[(key + QStringLiteral("_rss_vs_minute5")).toStdString()] =
                s.figures.rssKB / minute5[program].figures.rssKB;
        const Counts& c = counts[program];
        if (c.usualDescriptors.empty())
            continue;
        // The most above the usual counts: right after a disturbance, and once it has settled.
        const int fds = median(c.usualDescriptors);
        const int threads = median(c.usualThreads);
        const auto worst = [&](const std::vector<std::pair<int, int>>& seen, const char* what) {
            int extraFds = 0;
            int extraThreads = 0;
            for (const auto& [f, t] : seen) {
                extraFds = std::max(extraFds, f - fds);
                extraThreads = std::max(extraThreads, t - threads);
            }
            state.counters[(key + QStringLiteral("_extra_fds_") + QLatin1String(what)).toStdString()] = extraFds;
            state.counters[(key + QStringLiteral("_extra_threads_") + QLatin1String(what)).toStdString()] =
                extraThreads;
        };
        worst(c.afterDisturbance, "after");
        worst(c.beforeNext, "settled");
        state.counters[(key + QStringLiteral("_usual_fds")).toStdString()] = fds;
        state.counters[(key + QStringLiteral("_usual_threads")).toStdString()] = threads;
    }
    state.counters["disturbances"] = disturbed;
    state.counters["survived"] = survived;
    state.counters["quiet_desk_cpu_s"] = quietDesk;
    state.counters["quiet_top_cpu_s"] = quietTop;
    int clean = 0;
    for (const auto& [program, status] : desk.quit())
        clean += status == 0;
    state.counters["quit_cleanly"] = clean;
}
BENCHMARK(WholeDeskForAnHour)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace
