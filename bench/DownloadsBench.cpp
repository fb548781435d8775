// The downloads watcher on a real folder. Burst: 1,000 files created at once must cause one
// listing, 1 s after the last change (counters: listings, seconds from the last file to the
// report). Listing: a 10,000-entry folder listed by ours and by `find DIR -maxdepth 1 -printf
// '%s\n'` in the same run; goal: ours at most 1.5 times find's wall time.
#include "app/tools/notices/DownloadListing.h"
#include "app/tools/notices/DownloadWatcher.h"
#include "platform/clock/SystemClock.h"
#include "platform/defaults/Defaults.h"
#include "platform/executor/ThreadPoolExecutor.h"
#include "tests/support/TestEnvironment.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <atomic>

namespace {

using namespace vesk;

QCoreApplication& application()
{
    // QCoreApplication keeps references to argc and argv, so they are static like the application
    // itself and outlive every call.
    static int argc = 1;
    static char name[] = "DownloadsBench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// The real pool, counting the jobs handed to it.
class CountingExecutor final : public platform::executor::Executor {
public:
    std::atomic<int> jobs{0};
    void submit(Job job, std::stop_token stop) override
    {
        // Counts submitted jobs only; tasks that go through post are passed on uncounted. The
        // counter is atomic, so it can be read while other threads submit.
        ++jobs;
        m_pool.submit(std::move(job), std::move(stop));
    }
    void post(std::function<void()> task) override { m_pool.post(std::move(task)); }

private:
    platform::executor::ThreadPoolExecutor m_pool;
};

// Writes ten bytes to each file, named by prefix and index. Each file is closed at the end of its
// turn, so all the data has been handed to the system when this returns.
void fill(const QString& folder, int count, const QString& prefix)
{
    for (int i = 0; i < count; ++i) {
        QFile f(folder + QStringLiteral("/%1%2.bin").arg(prefix).arg(i));
        f.open(QIODevice::WriteOnly);
        f.write("0123456789");
    }
}

void BM_BurstOfAThousandIsOneListing(benchmark::State& state)
{
    application();
    for (auto _ : state) {
        // The home, executor and watcher are new in each iteration, so the folder starts without
        // the last burst's files and the job count starts at zero.
        test::TestEnvironment home;
        const QString folder = home.makeFolder(QStringLiteral("Downloads"));
        platform::clock::SystemClock clock;
        CountingExecutor executor;
        auto defaults = platform::defaults::Defaults::isolated(home.makeFolder(QStringLiteral("defaults")));
        DownloadWatcher watcher(*defaults, clock, executor);
        watcher.setEnabled(true);
        if (!watcher.watching()) {
            state.SkipWithError("the downloads folder is not watched");
            return;
        }
        QString reported;
        QObject::connect(&watcher, &DownloadWatcher::finished, [&](const QString& text) { reported = text; });
        fill(folder, 1000, QStringLiteral("f"));
        // Starts once the last file is closed, so the time spent creating the files is left out of
        // the figure.
        QElapsedTimer sinceLast;
        sinceLast.start();
        (void)QTest::qWaitFor([&] { return !reported.isEmpty(); }, 10000);
        state.counters["seconds_after_last"] = double(sinceLast.nsecsElapsed()) / 1e9;
        state.counters["listings"] = executor.jobs.load();
        // Also catches a timeout, since the text is then still empty, and a report that covers
        // only part of the burst.
        if (reported != QStringLiteral("1000 downloads"))
            state.SkipWithError(("reported " + reported.toStdString()).c_str());
    }
}
// Real time, because the iteration mostly waits, which costs hardly any CPU time. The counters
// hold the last of the three iterations.
BENCHMARK(BM_BurstOfAThousandIsOneListing)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// One folder of 10,000 entries for both listers.
const QString& bigFolder()
{
    // Static, so the folder is filled once, on the first call, and stays on disk for both listers
    // until the process ends. The home must come first because the folder's initialiser uses it.
    static test::TestEnvironment home;
    static const QString folder = [] {
        const QString f = home.makeFolder(QStringLiteral("big"));
        fill(f, 10000, QStringLiteral("entry-"));
        return f;
    }();
    return folder;
}

void BM_ListTenThousand_Ours(benchmark::State& state)
{
    application();
    // Fetched before the loop, so filling the folder is never timed.
    const QString folder = bigFolder();
    std::size_t entries = 0;
    for (auto _ : state) {
        const auto listing = DownloadListing::list(folder);
        entries = listing ? listing->size() : 0;
        // The pass over the finished entries is timed together with the listing.
        benchmark::DoNotOptimize(DownloadListing::finished(*listing));
    }
    state.counters["entries"] = double(entries);
}
BENCHMARK(BM_ListTenThousand_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ListTenThousand_Find(benchmark::State& state)
{
    application();
    const QString folder = bigFolder();
    qsizetype lines = 0;
    for (auto _ : state) {
        QProcess find;
        find.start(QStringLiteral("find"),
            {folder, QStringLiteral("-maxdepth"), QStringLiteral("1"), QStringLiteral("-printf"),
                QStringLiteral("%s\\n")});
        find.waitForFinished(30000);
        // find prints the starting folder as well, so 10,000 files give 10,001 lines.
        lines = find.readAllStandardOutput().count('\n');
    }
    state.counters["entries"] = double(lines);
}
// The work happens in a child process, whose CPU time is not the benchmark thread's; only wall
// time compares the two listers.
BENCHMARK(BM_ListTenThousand_Find)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
