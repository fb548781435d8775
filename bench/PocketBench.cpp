// A full Pocket of twenty file entries: loading it from the defaults, storing it after a change, and
// resolving every reference on a real folder.
#include "app/tools/pocket/DeskPocket.h"
#include "bench/OffscreenApplication.h"
#include "platform/defaults/Defaults.h"
#include "platform/executor/QueuedExecutor.h"
#include "shared/AtomicFile.h"

#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct FullPocket {
    QApplication& application = vesk::bench::offscreenApplication("PocketBench");
    QTemporaryDir dir;
    std::unique_ptr<platform::defaults::Defaults> defaults = platform::defaults::Defaults::isolated(dir.path());
    platform::executor::QueuedExecutor executor;
    std::unique_ptr<vesk::DeskPocket> pocket;

    FullPocket()
    {
        pocket = std::make_unique<vesk::DeskPocket>(*defaults, executor);
        for (int i = 0; i < 20; ++i) {
            const QString path = dir.path() + QStringLiteral("/Quarterly report %1.pdf").arg(i);
            vesk::AtomicFile::write(path, "pdf");
            pocket->add(QUrl::fromLocalFile(path));
        }
    }
};

void PocketLoad(benchmark::State& state)
{
    FullPocket full;
    std::size_t loaded = 0;
    for (auto _ : state) {
        const vesk::DeskPocket again(*full.defaults, full.executor);
        loaded = again.entries().size();
        benchmark::DoNotOptimize(loaded);
    }
    state.counters["entries"] = double(loaded);
}
BENCHMARK(PocketLoad)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// One change stored: a link Pocket holds added again goes to the front under a new id, so the whole
// list (19 files and the link) is encoded and written to the defaults file each time.
void PocketPersist(benchmark::State& state)
{
    FullPocket full;
    const QUrl link(QStringLiteral("https://example.org/agenda"));
    full.pocket->remove(full.pocket->entries().back().id);
    full.pocket->add(link);
    for (auto _ : state)
        full.pocket->add(link);
    state.counters["bytes"] = double(full.defaults->data(vesk::DeskPocket::defaultKey)->size());
}
BENCHMARK(PocketPersist)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The Pocket's own part of storing: the stored form of the list, without the defaults file's write.
void PocketEncode(benchmark::State& state)
{
    FullPocket full;
    for (auto _ : state)
        benchmark::DoNotOptimize(vesk::encode(full.pocket->entries()));
}
BENCHMARK(PocketEncode)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

void PocketResolveAll(benchmark::State& state)
{
    FullPocket full;
    for (auto _ : state) {
        for (const vesk::PocketEntry& entry : std::vector(full.pocket->entries()))
            benchmark::DoNotOptimize(full.pocket->resolve(entry));
    }
}
BENCHMARK(PocketResolveAll)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace
