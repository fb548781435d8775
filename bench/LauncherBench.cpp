// The launcher's costs beside the tools people use for the same job: the rows of a keystroke against
// fzf's filter on the same names, the home's name walk against find, and one busy-apps sample
// against ps.
#include "app/tools/load/AppLoadReader.h"
#include "app/tools/launcher/LauncherActions.h"
#include "app/tools/launcher/LauncherModel.h"
#include "app/tools/notices/ShortcutsTool.h"
#include "bench/OffscreenApplication.h"
#include "platform/power/SimulatedKeepAwake.h"
#include "platform/screens/SimulatedColorSampler.h"
#include "platform/search/HomeNames.h"
#include "platform/windows/SimulatedClientWindows.h"
#include "platform/workspace/SimulatedWorkspace.h"
#include "tests/support/FixtureFiles.h"
#include "tests/support/SimulatedModel.h"
#include "tests/support/TestEnvironment.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <random>

namespace {

using namespace vesk;

// 10,000 application names made of syllables, the same in every run.
QStringList generatedNames()
{
    static const char* syllables[] = {"ka", "lo", "mi", "te", "ra", "sun", "vox", "pel", "dri", "ne", "qua", "zor",
        "fi", "go", "hu", "bex", "tan", "wi", "yo", "cel"};
    std::mt19937 random(38);
    std::uniform_int_distribution<int> syllable(0, 19), count(1, 4), words(1, 3);
    QStringList names;
    for (int i = 0; i < 10000; ++i) {
        QStringList parts;
        for (int w = words(random); w > 0; --w) {
            QString word;
            for (int s = count(random); s > 0; --s)
                word += QString::fromLatin1(syllables[syllable(random)]);
            word[0] = word[0].toUpper();
            parts << word;
        }
        names << parts.join(u' ');
    }
    return names;
}

const QStringList queries{QStringLiteral("k"), QStringLiteral("lo"), QStringLiteral("mit"), QStringLiteral("rasu"),
    QStringLiteral("voxpe"), QStringLiteral("dri"), QStringLiteral("z"), QStringLiteral("quazor"), QStringLiteral("fg"),
    QStringLiteral("hub"), QStringLiteral("tanw"), QStringLiteral("yoce"), QStringLiteral("celka"),
    QStringLiteral("ne"), QStringLiteral("pe"), QStringLiteral("sunvo"), QStringLiteral("bexta"),
    QStringLiteral("wiyo"), QStringLiteral("gohu"), QStringLiteral("kalomi")};

// Per-call times in milliseconds as the run's median and 95th percentile.
void report(benchmark::State& state, std::vector<double> times)
{
    if (times.empty())
        return;
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["p95_ms"] = times[std::min(times.size() - 1, times.size() * 95 / 100)];
}

void LauncherImmediate(benchmark::State& state)
{
    bench::offscreenApplication("LauncherBench");
    test::TestEnvironment home;
    test::SimulatedModel simulated(home.home() + QStringLiteral("/defaults"));
    platform::workspace::SimulatedWorkspace workspace;
    const QStringList names = generatedNames();
    for (int i = 0; i < names.size(); ++i)
        workspace.install(QStringLiteral("app%1.desktop").arg(i, 5, 10, QLatin1Char('0')), names[i]);
    platform::power::SimulatedKeepAwake keepAwake;
    platform::screens::SimulatedColorSampler sampler;
    platform::windows::SimulatedClientWindows windows;
    ShortcutsTool shortcuts;
    LauncherActions actions(simulated.model, keepAwake, sampler);
    LauncherModel launcher(
        {simulated.clock, simulated.executor, workspace, actions, shortcuts, windows, home.home(), home.home()});
    launcher.setApps(LauncherModel::catalogue(workspace));

    std::vector<double> times;
    std::size_t i = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(launcher.immediate(queries[int(i++ % queries.size())]));
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    report(state, times);
}
BENCHMARK(LauncherImmediate)->Iterations(200)->Unit(benchmark::kMillisecond);

// fzf started for each query on the same names, as a launcher script would run it.
void FzfFilter(benchmark::State& state)
{
    test::TestEnvironment home;
    const QString list = home.home() + QStringLiteral("/names.txt");
    test::writeFixture(list, generatedNames().join(u'\n').toUtf8() + '\n');
    std::vector<double> times;
    std::size_t i = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QProcess fzf;
        fzf.setStandardInputFile(list);
        fzf.start(QStringLiteral("fzf"), {QStringLiteral("--filter=") + queries[int(i++ % queries.size())]});
        if (!fzf.waitForFinished(30000)) {
            state.SkipWithError("fzf did not run");
            return;
        }
        benchmark::DoNotOptimize(fzf.readAllStandardOutput());
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    report(state, times);
}
BENCHMARK(FzfFilter)->Iterations(200)->Unit(benchmark::kMillisecond);

// A home of 100,000 files in 1,000 folders, with hidden folders the walk skips.
const QString& bigHome()
{
    static test::TestEnvironment* environment = new test::TestEnvironment;
    static const QString home = [] {
        const QString root = environment->home() + QStringLiteral("/home");
        for (int d = 0; d < 1000; ++d) {
            const QString folder = root + QStringLiteral("/folder-%1/sub").arg(d);
            QDir().mkpath(folder);
            for (int f = 0; f < 100; ++f)
                QFile(folder + QStringLiteral("/file-%1.txt").arg(f)).open(QIODevice::WriteOnly);
        }
        QDir().mkpath(root + QStringLiteral("/.cache/a"));
        return root;
    }();
    return home;
}

void HomeNameWalk(benchmark::State& state)
{
    const QString& home = bigHome();
    std::size_t found = 0;
    for (auto _ : state)
        found = platform::search::HomeNames::gather(home, home, {200000, 30})->size();
    state.counters["entries"] = double(found);
}
BENCHMARK(HomeNameWalk)->Iterations(10)->Unit(benchmark::kMillisecond);

void FindNames(benchmark::State& state)
{
    const QString& home = bigHome();
    qsizetype lines = 0;
    for (auto _ : state) {
        QProcess find;
        find.start(
            QStringLiteral("find"), {home, QStringLiteral("-not"), QStringLiteral("-path"), QStringLiteral("*/.*")});
        find.waitForFinished(60000);
        lines = find.readAllStandardOutput().count('\n');
    }
    state.counters["entries"] = double(lines);
}
BENCHMARK(FindNames)->Iterations(10)->Unit(benchmark::kMillisecond);

void BusySamplingPass(benchmark::State& state)
{
    std::size_t processes = 0;
    for (auto _ : state)
        processes = AppLoadReader::sample().size();
    state.counters["processes"] = double(processes);
}
BENCHMARK(BusySamplingPass)->Iterations(50)->Unit(benchmark::kMillisecond);

void PsProcesses(benchmark::State& state)
{
    qsizetype lines = 0;
    for (auto _ : state) {
        QProcess ps;
        ps.start(QStringLiteral("ps"), {QStringLiteral("-eo"), QStringLiteral("pid,rss,times,exe")});
        ps.waitForFinished(30000);
        lines = ps.readAllStandardOutput().count('\n') - 1;
    }
    state.counters["processes"] = double(lines);
}
BENCHMARK(PsProcesses)->Iterations(50)->Unit(benchmark::kMillisecond);

} // namespace
