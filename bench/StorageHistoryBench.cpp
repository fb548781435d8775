// The storage journal over a simulated year of hourly measurements, eight folders on two volumes:
// its stored size by day, one merge and save, and the decode at start.
#include "app/storage/StorageHistoryController.h"
#include "platform/clock/ManualClock.h"
#include "platform/defaults/Defaults.h"
#include "platform/executor/Executor.h"
#include "tests/support/FolderVolumes.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <deque>

namespace {

using namespace vesk;

QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "StorageHistoryBench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Runs each walk at once and keeps its hand-over (the merge and save) for the benchmark to time.
class HeldExecutor final : public platform::executor::Executor {
public:
    void submit(Job job, std::stop_token stop) override { held.push_back(job(stop)); }
    void post(std::function<void()> task) override { task(); }
    std::deque<std::function<void()>> held;
};

struct Year {
    QTemporaryDir home;
    test::FolderVolumes volumes;
    platform::clock::ManualClock clock;
    HeldExecutor executor;
    std::unique_ptr<platform::defaults::Defaults> defaults;
    std::unique_ptr<StorageHistoryController> history;

    Year()
    {
        const QString root = QDir(home.path()).canonicalPath();
        volumes.mounts = {{root + "/one", QStringLiteral("VOLUME-ONE"), 5'000'000'000, 250'000'000'000},
            {root + "/two", QStringLiteral("VOLUME-TWO"), 9'000'000'000, 500'000'000'000}};
        defaults = platform::defaults::Defaults::isolated(root + "/prefs");
        history = std::make_unique<StorageHistoryController>(*defaults, volumes, clock, executor);
        for (int i = 0; i < 8; ++i) {
            const auto& mount = volumes.mounts[std::size_t(i % 2)];
            const QString folder = mount.point + QStringLiteral("/folder%1").arg(i);
            QDir().mkpath(folder);
            QFile file(folder + "/data.bin");
            file.open(QIODevice::WriteOnly);
            file.write(QByteArray(4096 * (i + 1), 'x'));
            file.close();
            history->add(folder, *mount.uuid);
        }
    }
    // One hour later: the hourly task's walk runs; gives the seconds its merge and save took.
    double hour()
    {
        clock.advance(3600);
        double seconds = 0;
        while (!executor.held.empty()) {
            auto handOver = std::move(executor.held.front());
            executor.held.pop_front();
            const auto start = std::chrono::steady_clock::now();
            handOver();
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        // The free space moves a little every hour, as it does.
        for (auto& mount : volumes.mounts)
            mount.free -= 12345;
        return seconds;
    }
    qint64 stored() const { return defaults->data(StorageHistoryController::journalKey).value_or(QByteArray()).size(); }
};

void BM_JournalYear(benchmark::State& state)
{
    application();
    const int hours = int(state.range(0)) * 24;
    for (auto _ : state) {
        Year year;
        year.history->start();
        year.hour(); // the first measurement
        std::vector<double> merges;
        std::vector<double> encodes; // the journal's encoding alone, without the store's durable write
        qint64 day8 = 0, largest = 0, afterDay8 = 0;
        for (int h = 1; h <= hours; ++h) {
            merges.push_back(year.hour());
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(encode(year.history->journal()));
            encodes.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            const qint64 size = year.stored();
            largest = std::max(largest, size);
            if (h == 8 * 24)
                day8 = size;
            if (h > 8 * 24)
                afterDay8 = std::max(afterDay8, size);
        }
        std::sort(merges.begin(), merges.end());
        std::sort(encodes.begin(), encodes.end());
        state.counters["encode_median_ms"] = 1000 * encodes[encodes.size() / 2];
        state.counters["day8_kB"] = double(day8) / 1000;
        state.counters["largest_after_day8_kB"] = double(afterDay8) / 1000;
        state.counters["largest_kB"] = double(largest) / 1000;
        state.counters["end_kB"] = double(year.stored()) / 1000;
        state.counters["merge_save_median_ms"] = 1000 * merges[merges.size() / 2];
        state.counters["merge_save_max_ms"] = 1000 * merges.back();
        state.counters["merge_save_p99_ms"] = 1000 * merges[merges.size() * 99 / 100];
        state.counters["readings"] = double(year.history->history("VOLUME-ONE").observations.size());
    }
}
BENCHMARK(BM_JournalYear)->Arg(365)->Iterations(1)->Unit(benchmark::kSecond);

// A controller made on the stored journal of a full history: read, decoded and pruned.
void BM_JournalDecodeAtStart(benchmark::State& state)
{
    application();
    Year year;
    year.history->start();
    for (int h = 0; h < 10 * 24; ++h)
        year.hour();
    for (auto _ : state) {
        StorageHistoryController loaded(*year.defaults, year.volumes, year.clock, year.executor);
        benchmark::DoNotOptimize(loaded.journal());
    }
    state.counters["stored_kB"] = double(year.stored()) / 1000;
}
BENCHMARK(BM_JournalDecodeAtStart)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

} // namespace
