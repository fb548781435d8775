// The machine readings: a CPU and a GPU sample, a full system reading (power, startup disk, route),
// and the folder scanner against `du -s` and gdu on /usr and on a tree of about 100,000 files.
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
#include "bench/ProcessFigures.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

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

// One run of a peer program, its output dropped: wall seconds and its peak resident size.
struct PeerRun {
    double seconds = 0;
    long peakKB = 0;
    bool ok = false;
};

PeerRun runPeer(std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    for (auto& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    PeerRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &files, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        if (::wait4(pid, &status, 0, &usage) == pid) {
            run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            run.peakKB = usage.ru_maxrss;
            run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
    }
    posix_spawn_file_actions_destroy(&files);
    return run;
}

// One scan in this process: wall seconds, and the peak it added to this process's resident size
// (the peak reset through clear_refs first, less the size before).
struct OwnRun {
    double seconds = 0;
    double peakKB = 0;
    std::int64_t files = 0;
};

OwnRun runScanner(const QString& folder, int workers)
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
    refs.close();
    const double before = bench::statusKB(QStringLiteral("/proc/self/status"), "VmRSS");
    const auto start = std::chrono::steady_clock::now();
    const auto summary = FolderScanner::scan(QUrl::fromLocalFile(folder), {}, std::int64_t(1) << 40, workers);
    OwnRun run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakKB = bench::statusKB(QStringLiteral("/proc/self/status"), "VmHWM") - before;
    run.files = summary.files;
    return run;
}

// The scanner, `du -s` and gdu (non-interactive, total only, its own thread count) in turn on one
// tree, warm: each has walked it once before. The iteration time is the scanner's; the peers' and
// the peaks are counters.
void BM_WalkAgainstPeers(benchmark::State& state)
{
    const QString folder = state.range(0) == 0 ? QStringLiteral("/usr") : tree();
    const std::string path = folder.toStdString();
    const std::vector<std::string> du{"du", "-s", path};
    const std::vector<std::string> gdu{"gdu", "-n", "-s", "-p", path};
    runScanner(folder, 0);
    if (!runPeer(du).ok || !runPeer(gdu).ok) {
        state.SkipWithError("du or gdu failed (is gdu installed?)");
        return;
    }
    double own = 0, duSeconds = 0, gduSeconds = 0, ownPeak = 0;
    long duPeak = 0, gduPeak = 0;
    std::int64_t files = 0;
    for (auto _ : state) {
        const OwnRun scanner = runScanner(folder, 0);
        const PeerRun byDu = runPeer(du);
        const PeerRun byGdu = runPeer(gdu);
        state.SetIterationTime(scanner.seconds);
        own += scanner.seconds;
        duSeconds += byDu.seconds;
        gduSeconds += byGdu.seconds;
        ownPeak = std::max(ownPeak, scanner.peakKB);
        duPeak = std::max(duPeak, byDu.peakKB);
        gduPeak = std::max(gduPeak, byGdu.peakKB);
        files = scanner.files;
    }
    const double n = double(state.iterations());
    state.counters["scanner_ms"] = 1000 * own / n;
    state.counters["du_ms"] = 1000 * duSeconds / n;
    state.counters["gdu_ms"] = 1000 * gduSeconds / n;
    state.counters["scanner_peak_kB"] = ownPeak;
    state.counters["du_peak_kB"] = double(duPeak);
    state.counters["gdu_peak_kB"] = double(gduPeak);
    state.counters["files"] = double(files);
    state.SetLabel(path);
}
BENCHMARK(BM_WalkAgainstPeers)->Arg(0)->Arg(1)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

// The scanner on the 100,000-file tree by number of workers (0: one per core), to choose the default.
void BM_ScannerWorkers(benchmark::State& state)
{
    const QString folder = tree();
    runScanner(folder, int(state.range(0)));
    for (auto _ : state)
        state.SetIterationTime(runScanner(folder, int(state.range(0))).seconds);
}
BENCHMARK(BM_ScannerWorkers)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(12)
    ->Arg(0)
    ->Iterations(9)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
