// The machine readings: a CPU and a GPU sample, a full system reading (power, startup disk, route),
// and the folder scanner against `du -s` on the same tree of about 100,000 files.
#include "app/shell/readings/NetworkRoute.h"
#include "app/shell/readings/PerformanceReadings.h"
#include "app/shell/readings/PowerHardware.h"
#include "app/shell/readings/StartupDisk.h"
#include "app/shell/readings/SystemReadings.h"
#include "app/storage/FolderScanner.h"
#include "platform/clock/SystemClock.h"
#include "platform/network/linux/LinuxNetwork.h"
#include "platform/performance/linux/LinuxPerformance.h"
#include "platform/power/linux/LinuxPower.h"
#include "platform/volumes/linux/LinuxVolumes.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace vesk;

QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "ReadingsBench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

void BM_CpuSample(benchmark::State& state)
{
    const platform::performance::LinuxPerformance performance;
    auto previous = PerformanceReadings::cpuTicks(performance);
    for (auto _ : state) {
        auto current = PerformanceReadings::cpuTicks(performance);
        benchmark::DoNotOptimize(PerformanceReadings::cpu(previous, current));
        previous = current;
    }
}
BENCHMARK(BM_CpuSample)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_GpuSample(benchmark::State& state)
{
    // This machine's DRM folder, and a desktop's with two AMD cards.
    const platform::performance::LinuxPerformance performance(state.range(0) == 0
            ? QStringLiteral("/")
            : QStringLiteral(VESK_SOURCE_DIR "/tests/platform/performance/fixtures/desktop-amd"));
    for (auto _ : state)
        benchmark::DoNotOptimize(PerformanceReadings::gpu(performance));
}
BENCHMARK(BM_GpuSample)->Arg(0)->Arg(1)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SystemReading(benchmark::State& state)
{
    application();
    platform::clock::SystemClock clock;
    // The battery of a ThinkPad's power-supply tree (this machine has none), the real startup disk
    // and the real route.
    const platform::power::LinuxPower power(
        clock, QStringLiteral(VESK_SOURCE_DIR "/tests/platform/power/fixtures/thinkpad-battery"));
    const platform::volumes::LinuxVolumes volumes;
    platform::network::LinuxNetwork network;
    for (auto _ : state) {
        const auto battery = SystemReadings::power(PowerHardware::read(power));
        const auto disk = StartupDisk::read(volumes);
        const auto storage = SystemReadings::storage(
            disk ? std::optional(disk->first) : std::nullopt, disk ? std::optional(disk->second) : std::nullopt);
        QEventLoop loop;
        std::optional<InstrumentReading> route;
        NetworkRoute::current(network, clock, [&](std::optional<Route> found) {
            route = SystemReadings::network(found, std::nullopt);
            loop.quit();
        });
        if (!route)
            loop.exec();
        benchmark::DoNotOptimize(battery);
        benchmark::DoNotOptimize(storage);
        benchmark::DoNotOptimize(route);
    }
    // Let the one-shot timers run out.
    QEventLoop settle;
    clock.after(NetworkRoute::defaultTimeout + 0.05, [&] { settle.quit(); });
    settle.exec();
}
BENCHMARK(BM_SystemReading)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

// 50 folders of 20 folders of 100 files: 100,000 files of a few sizes and kinds, made once.
constexpr int treeFiles = 50 * 20 * 100;

QString tree()
{
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        made = true;
        const char* kinds[] = {"jpg", "mp4", "mp3", "pdf", "zip", "bin", "txt", "md"};
        for (int a = 0; a < 50; ++a) {
            for (int b = 0; b < 20; ++b) {
                const QString folder = dir.path() + QStringLiteral("/d%1/e%2").arg(a).arg(b);
                QDir().mkpath(folder);
                for (int c = 0; c < 100; ++c) {
                    const QByteArray path =
                        QFile::encodeName(folder + QStringLiteral("/f%1.%2").arg(c).arg(QLatin1String(kinds[c % 8])));
                    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
                    if (fd >= 0) {
                        if (::ftruncate(fd, off_t((c * 37) % 5000)) != 0)
                            ::perror("ftruncate");
                        ::close(fd);
                    }
                }
            }
        }
    }
    return dir.path();
}

void BM_FolderScanner(benchmark::State& state)
{
    const QUrl folder = QUrl::fromLocalFile(tree());
    std::int64_t files = 0;
    for (auto _ : state) {
        // The tree's 1,050 folders count toward the limit too, so the default would stop short.
        const auto summary = FolderScanner::scan(folder, {}, 2 * treeFiles);
        files = summary.files;
        benchmark::DoNotOptimize(summary);
    }
    if (files != treeFiles)
        state.SkipWithError("the scan did not count every file");
    state.SetItemsProcessed(state.iterations() * treeFiles);
}
BENCHMARK(BM_FolderScanner)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DuSummary(benchmark::State& state)
{
    const QString folder = tree();
    for (auto _ : state) {
        QProcess du;
        du.setProgram(QStringLiteral("du"));
        du.setArguments({QStringLiteral("-s"), folder});
        du.start();
        if (!du.waitForFinished(60000) || du.exitCode() != 0) {
            state.SkipWithError("du failed");
            break;
        }
        benchmark::DoNotOptimize(du.readAllStandardOutput());
    }
    state.SetItemsProcessed(state.iterations() * treeFiles);
}
BENCHMARK(BM_DuSummary)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
