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

// Application names made of syllables, the same in every run: 10,000 unless told.
QStringList generatedNames(int total = 10000)
{
    static const char* syllables[] = {"ka", "lo", "mi", "te", "ra", "sun", "vox", "pel", "dri", "ne", "qua", "zor",
        "fi", "go", "hu", "bex", "tan", "wi", "yo", "cel"};
    // The fixed seed and the order of the draws (words, then a count for each word, then its
    // syllables) decide the names, so one more draw in between changes the whole list. A shorter
    // list is the start of a longer one: the 10,000 names are the first 10,000 of the 100,000.
    std::mt19937 random(38);
    // Both ends are inclusive: 0 to 19 covers the 20 syllables, so this range has to move with the
    // table. A name has one to three words of one to four syllables, and the same name can come up
    // twice.
    std::uniform_int_distribution<int> syllable(0, 19), count(1, 4), words(1, 3);
    QStringList names;
    for (int i = 0; i < total; ++i) {
        QStringList parts;
        for (int w = words(random); w > 0; --w) {
            QString word;
            for (int s = count(random); s > 0; --s)
                word += QString::fromLatin1(syllables[syllable(random)]);
            // The count is at least 1, so the word has a first letter to raise.
            word[0] = word[0].toUpper();
            parts << word;
        }
        names << parts.join(u' ');
    }
    return names;
}

// The benchmarks take these in turn: 200 iterations use each of the 20 ten times, 10 iterations
// reach only "k" to "hub". Many are the start of a run of syllables, as "mit" is of "mi" and "te".
// "fg" never stands together in a generated name, so only a match that skips letters finds it, as
// in "Figo".
const QStringList queries{QStringLiteral("k"), QStringLiteral("lo"), QStringLiteral("mit"), QStringLiteral("rasu"),
    QStringLiteral("voxpe"), QStringLiteral("dri"), QStringLiteral("z"), QStringLiteral("quazor"), QStringLiteral("fg"),
    QStringLiteral("hub"), QStringLiteral("tanw"), QStringLiteral("yoce"), QStringLiteral("celka"),
    QStringLiteral("ne"), QStringLiteral("pe"), QStringLiteral("sunvo"), QStringLiteral("bexta"),
    QStringLiteral("wiyo"), QStringLiteral("gohu"), QStringLiteral("kalomi")};

// Per-call times in milliseconds as the run's median and 95th percentile.
void report(benchmark::State& state, std::vector<double> times)
{
    // With no samples the counters stay unset; the indexes below need at least one.
    if (times.empty())
        return;
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    // Both figures are samples picked by index, without interpolation: of 200 the median is index
    // 100 and the 95th percentile index 190; of 10 they are index 5 and index 9, which is the
    // slowest.
    state.counters["p95_ms"] = times[std::min(times.size() - 1, times.size() * 95 / 100)];
}

void LauncherImmediate(benchmark::State& state)
{
    bench::offscreenApplication("LauncherBench");
    test::TestEnvironment home;
    test::SimulatedModel simulated(home.home() + QStringLiteral("/defaults"));
    platform::workspace::SimulatedWorkspace workspace;
    const QStringList names = generatedNames();
    // The numbered ids, app00000.desktop to app09999.desktop, keep entries apart even where two
    // names are equal.
    for (int i = 0; i < names.size(); ++i)
        workspace.install(QStringLiteral("app%1.desktop").arg(i, 5, 10, QLatin1Char('0')), names[i]);
    platform::power::SimulatedKeepAwake keepAwake;
    platform::screens::SimulatedColorSampler sampler;
    platform::windows::SimulatedClientWindows windows;
    ShortcutsTool shortcuts;
    LauncherActions actions(simulated.model, keepAwake, sampler);
    LauncherModel launcher(
        {simulated.clock, simulated.executor, workspace, actions, shortcuts, windows, home.home(), home.home()});
    // The catalogue is made and set before the loop, so the times below hold only the answer to
    // one query.
    launcher.setApps(LauncherModel::catalogue(workspace));

    std::vector<double> times;
    std::size_t i = 0;
    for (auto _ : state) {
        // Each call is timed by hand because the library reports a mean over the iterations, while
        // the median and the percentile need the single times.
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(launcher.immediate(queries[int(i++ % queries.size())]));
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    report(state, times);
}
BENCHMARK(LauncherImmediate)->Iterations(200)->Unit(benchmark::kMillisecond);

// fzf started for each query on `count` names, as a launcher script would run it.
void FzfFilter(benchmark::State& state, int count)
{
    test::TestEnvironment home;
    const QString list = home.home() + QStringLiteral("/names.txt");
    // join puts line ends only between the names; the one added here ends the last name too.
    test::writeFixture(list, generatedNames(count).join(u'\n').toUtf8() + '\n');
    std::vector<double> times;
    std::size_t i = 0;
    for (auto _ : state) {
        // The time runs from before the process is made until its output is read, so it holds
        // fzf's start, its reading of the list and its exit as well as the filtering.
        QElapsedTimer timer;
        timer.start();
        QProcess fzf;
        fzf.setStandardInputFile(list);
        fzf.start(QStringLiteral("fzf"), {QStringLiteral("--filter=") + queries[int(i++ % queries.size())]});
        // This is false when fzf could not start as well as after 30 s. The exit code is not
        // looked at, so a query without a match still gives a sample. Leaving the loop early is
        // allowed here because SkipWithError came first.
        if (!fzf.waitForFinished(30000)) {
            state.SkipWithError("fzf did not run");
            return;
        }
        benchmark::DoNotOptimize(fzf.readAllStandardOutput());
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    report(state, times);
}
BENCHMARK_CAPTURE(FzfFilter, names10k, 10000)->Iterations(200)->Unit(benchmark::kMillisecond);

// The simulated applications listed once: its lookups per entry would otherwise be most of what
// is measured, where fzf reads a file.
class ListedWorkspace final : public platform::workspace::Workspace {
public:
    using Application = platform::workspace::Application;
    // The list is copied here, once: applications installed later do not show in applications(),
    // though the other calls, which go straight to the simulation, would see them. The simulation
    // is held by reference and has to outlive this object.
    explicit ListedWorkspace(platform::workspace::SimulatedWorkspace& simulated)
        : m_simulated(simulated), m_listed(simulated.applications())
    {}
    std::vector<Application> applications() const override { return m_listed; }
    std::optional<QString> applicationURL(const QString& id) const override { return m_simulated.applicationURL(id); }
    std::optional<QString> applicationName(const QString& id) const override { return m_simulated.applicationName(id); }
    std::optional<QString> openApplication(const QString& id, bool activates) override
    {
        return m_simulated.openApplication(id, activates);
    }
    std::optional<QString> openURL(const QUrl& url) override { return m_simulated.openURL(url); }
    std::optional<QString> applicationIcon(const QString& id) const override { return m_simulated.applicationIcon(id); }
    std::optional<Application> applicationAt(const QString& path) const override
    {
        return m_simulated.applicationAt(path);
    }
    QStringList fileIcon(const QString& path) const override { return m_simulated.fileIcon(path); }
    std::vector<std::int64_t> runningHelpers(const QString& program) const override
    {
        return m_simulated.runningHelpers(program);
    }
    QStringList runningProgramNames() const override { return m_simulated.runningProgramNames(); }
    void askToQuit(std::int64_t pid) override { m_simulated.askToQuit(pid); }
    bool hasEnded(std::int64_t pid) const override { return m_simulated.hasEnded(pid); }
    std::unique_ptr<platform::workspace::ProcessEnd> watchEnd(std::int64_t pid) override
    {
        return m_simulated.watchEnd(pid);
    }
    void openHelper(const QString& program, platform::workspace::HelperOpened done) override
    {
        m_simulated.openHelper(program, std::move(done));
    }

private:
    platform::workspace::SimulatedWorkspace& m_simulated;
    std::vector<Application> m_listed;
};

// The first keystroke after the launcher opens on 100,000 names: the catalogue is made from the
// workspace's list and ranked once, against fzf's whole run on the same names. Each iteration is a
// new launcher, as on the first show; `again` shows the same launcher again with the list unchanged.
void LauncherFirstResults(benchmark::State& state, bool again)
{
    bench::offscreenApplication("LauncherBench");
    test::TestEnvironment home;
    test::SimulatedModel simulated(home.home() + QStringLiteral("/defaults"));
    platform::workspace::SimulatedWorkspace simulatedWorkspace;
    const QStringList names = generatedNames(100000);
    for (int i = 0; i < names.size(); ++i)
        simulatedWorkspace.install(QStringLiteral("app%1.desktop").arg(i, 6, 10, QLatin1Char('0')), names[i]);
    // Made after the installs, since it keeps the list as it stands at this point.
    ListedWorkspace workspace(simulatedWorkspace);
    platform::power::SimulatedKeepAwake keepAwake;
    platform::screens::SimulatedColorSampler sampler;
    platform::windows::SimulatedClientWindows windows;
    ShortcutsTool shortcuts;
    LauncherActions actions(simulated.model, keepAwake, sampler);
    const LauncherModel::Platform platform{
        simulated.clock, simulated.executor, workspace, actions, shortcuts, windows, home.home(), home.home()};
    auto kept = std::make_unique<LauncherModel>(platform);
    // For `again` the first load happens here, outside the times, so that the loop measures only a
    // repeated show.
    if (again) {
        kept->loadApps();
        simulated.executor.drain();
    }
    std::vector<double> times;
    std::size_t i = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // On a first show the making of the launcher is part of the time. For `again` the kept one
        // is moved out, which leaves `kept` empty until the end of the iteration.
        auto launcher = again ? std::move(kept) : std::make_unique<LauncherModel>(platform);
        launcher->loadApps();
        // Drained before the query, so that work loadApps left with the executor is done, and
        // counted, by the time the rows are asked for.
        simulated.executor.drain();
        benchmark::DoNotOptimize(launcher->immediate(queries[int(i++ % queries.size())]));
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        // Given back for the next iteration, which would otherwise find no launcher. The time is
        // already taken, so neither this nor the teardown of a first-show launcher counts.
        if (again)
            kept = std::move(launcher);
    }
    report(state, times);
}
// Ten iterations, as for fzf on 100,000 names below, so both sides answer the same first ten
// queries.
BENCHMARK_CAPTURE(LauncherFirstResults, first, false)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LauncherFirstResults, again, true)->Iterations(10)->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(FzfFilter, names100k, 100000)->Iterations(10)->Unit(benchmark::kMillisecond);

// A home of 100,000 files in 1,000 folders, with hidden folders the walk skips.
const QString& bigHome()
{
    // Held by a pointer that is never deleted, so the folder's owner stays for the whole process.
    // The tree is made at the first call and shared by both walks, which call this before their
    // loops to keep the making out of the times.
    static test::TestEnvironment* environment = new test::TestEnvironment;
    static const QString home = [] {
        const QString root = environment->home() + QStringLiteral("/home");
        // Each round adds a folder, its "sub" and 100 empty files, so the tree comes to 102,000
        // entries below the home, besides the hidden ones.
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
        // The pattern is matched against the whole path and its star also spans slashes, so
        // everything at or below a dot folder is left out of the output, though find still
        // descends into it. A dot folder on the way to the home itself would leave out every line.
        // The home counts as a line too: 102,001 for the full tree.
        find.start(
            QStringLiteral("find"), {home, QStringLiteral("-not"), QStringLiteral("-path"), QStringLiteral("*/.*")});
        find.waitForFinished(60000);
        lines = find.readAllStandardOutput().count('\n');
    }
    state.counters["entries"] = double(lines);
}
// Compare by the real time: the CPU column counts this process, not the find it starts.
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
        // One line is the header of ps. The rest includes ps itself, and the count is -1 when
        // there was no output at all.
        lines = ps.readAllStandardOutput().count('\n') - 1;
    }
    state.counters["processes"] = double(lines);
}
BENCHMARK(PsProcesses)->Iterations(50)->Unit(benchmark::kMillisecond);

} // namespace
