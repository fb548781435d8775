// The busiest applications: samples of /proc, what each application used, the ranked list, the
// sampling loop, quitting, and the processor's temperature.
#include "app/tools/load/AppLoadMonitor.h"
#include "app/tools/load/ProcessorTemperature.h"

#include "platform/clock/ManualClock.h"
#include "platform/executor/QueuedExecutor.h"
#include "platform/windows/SimulatedClientWindows.h"
#include "platform/workspace/SimulatedWorkspace.h"
#include "tests/support/FixtureFiles.h"
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <unistd.h>

namespace vesk {
namespace {

using AppLoadReader::Sample;
using AppLoadReader::Samples;

// Nanoseconds in one kernel clock tick, the unit of the processor times in /proc. At 100 ticks a
// second it is 10,000,000, so 300 ticks come out as 3 s. Expectations multiply by it, so they hold
// at another tick rate too.
const std::uint64_t tick = std::uint64_t(1e9 / double(::sysconf(_SC_CLK_TCK)));

// One process of a fixture /proc: its stat, statm and cgroup files and its exe link.
void addProcess(const QString& root, int pid, const QString& exe, std::uint64_t ticks, std::uint64_t start,
    std::uint64_t pages, const QByteArray& cgroup = "0::/user.slice/session-2.scope\n")
{
    // The ticks are split between the user and system fields, with the remainder going to the
    // second, so an odd count survives: 35 becomes 17 + 18. A reader that takes only one of the
    // fields gets about half. Resident pages go in as the second number of statm.
    const QString folder = root + QStringLiteral("/%1").arg(pid);
    // The name holds spaces and a bracket, as names may.
    const QByteArray stat = QByteArray::number(pid) + " (odd) name) S 1 1 1 0 -1 4194304 0 0 0 0 "
        + QByteArray::number(ticks / 2) + " " + QByteArray::number(ticks - ticks / 2) + " 0 0 20 0 1 0 "
        + QByteArray::number(start) + " 1000 10\n";
    // A failed ASSERT here only leaves this helper. The calling test runs on and then fails on its
    // own expectations, so the first failure reported is the one to read.
    ASSERT_TRUE(test::writeFixture(folder + QStringLiteral("/stat"), stat));
    ASSERT_TRUE(
        test::writeFixture(folder + QStringLiteral("/statm"), "1000 " + QByteArray::number(pages) + " 20 1 0 50 0\n"));
    ASSERT_TRUE(test::writeFixture(folder + QStringLiteral("/cgroup"), cgroup));
    // Linking fails when the name is already taken, so the old link has to go first. This lets a
    // test write the same pid again with new ticks, as the loop test does. The target need not
    // exist, since a symbolic link may dangle.
    QFile::remove(folder + QStringLiteral("/exe"));
    ASSERT_TRUE(QFile::link(exe, folder + QStringLiteral("/exe")));
}

// The application id sits between the launcher part "app-gnome-" and the trailing "-4242", and
// neither of those may end up in the result.
const QByteArray editorScope =
    "0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-gnome-org.example.Editor-4242.scope\n";

TEST(AppLoadReader, SamplesEveryProcessThatCanBeRead)
{
    const QString proc = test::TestEnvironment::current().makeFolder(QStringLiteral("proc"));
    addProcess(proc, 100, QStringLiteral("/usr/bin/editor"), 300, 5000, 256, editorScope);
    // This one keeps the default cgroup, a login session's scope that names no application, so its
    // scope has to come out empty while the process itself is still sampled.
    addProcess(proc, 200, QStringLiteral("/usr/sbin/daemon"), 10, 10, 8);
    // A process that vanished mid-read: its stat is there, nothing else.
    ASSERT_TRUE(test::writeFixture(proc + QStringLiteral("/300/stat"), "300 (gone) Z 1"));
    // A folder whose name is not a number must be passed over, even though it holds a stat file.
    ASSERT_TRUE(test::writeFixture(proc + QStringLiteral("/self"), "not a process"));

    const Samples samples = AppLoadReader::sample(proc);
    ASSERT_EQ(samples.size(), 2u);
    const Sample& editor = samples.at(100);
    // The 300 ticks were written as 150 user and 150 system ticks, so this holds only if both
    // fields are added. The bracket inside the process name also has to be skipped correctly, or
    // the fields would shift.
    EXPECT_EQ(editor.time, 300 * tick);
    EXPECT_EQ(editor.start, 5000u);
    EXPECT_EQ(editor.memory, 256u * std::uint64_t(::sysconf(_SC_PAGESIZE)));
    EXPECT_EQ(editor.path, QStringLiteral("/usr/bin/editor"));
    EXPECT_EQ(editor.scope, QStringLiteral("org.example.Editor.desktop"));
    EXPECT_TRUE(editor.ours);
    EXPECT_TRUE(samples.at(200).scope.isEmpty());

    // A root that is not there gives an empty map rather than an error, so callers need no
    // separate failure path.
    EXPECT_TRUE(AppLoadReader::sample(proc + QStringLiteral("/missing")).empty());
}

TEST(AppLoadReader, ReadsTheMachinesOwnProcesses)
{
    // Without an argument the real /proc is read. The test process is the one entry sure to exist,
    // and its path can be checked against /proc/self/exe.
    const Samples samples = AppLoadReader::sample();
    ASSERT_TRUE(samples.contains(std::int32_t(::getpid())));
    const Sample& me = samples.at(std::int32_t(::getpid()));
    EXPECT_EQ(me.path, QFile::symLinkTarget(QStringLiteral("/proc/self/exe")));
    EXPECT_GT(me.memory, 0u);
    EXPECT_GT(me.time, 0u);
    EXPECT_TRUE(me.ours);
}

TEST(AppLoadReader, NamesTheApplicationOfAScope)
{
    struct Case {
        const char* cgroup;
        std::optional<QString> app;
    };
    // The rows cover a launcher prefix that is dropped, the systemd escape \x2d that turns back
    // into a hyphen, a service whose "@1a2b" instance part is dropped, and text of several lines.
    // A session scope, a scope with an empty name and empty text give no application at all.
    const Case cases[] = {
        {editorScope.constData(), QStringLiteral("org.example.Editor.desktop")},
        {"0::/user.slice/app.slice/app-flatpak-org.gimp.GIMP-5678.scope", QStringLiteral("org.gimp.GIMP.desktop")},
        {"0::/app.slice/app-firefox\\x2desr-99.scope", QStringLiteral("firefox-esr.desktop")},
        {"0::/app.slice/app-gnome-org.gnome.Maps@1a2b.service", QStringLiteral("org.gnome.Maps.desktop")},
        {"12:pids:/\n0::/user.slice/session-2.scope", std::nullopt},
        {"0::/app.slice/app-.scope", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cgroup);
        EXPECT_EQ(AppLoadReader::parseCgroup(c.cgroup), c.app);
    }
    // Both parsers report input that ends too early as no value. This stat line stops well before
    // the time fields, as it does for a process caught while vanishing.
    EXPECT_FALSE(AppLoadReader::parseStat("12 (x) S 1 2").has_value());
    EXPECT_FALSE(AppLoadReader::parseStatm("").has_value());
}

AppLoadReader::Applications apps(int count)
{
    // Builds the two lookups that loads() is given: names by application id, and ids by program
    // path. The editor added at the end has a name but no program path, so a process can reach it
    // only through its scope.
    AppLoadReader::Applications out;
    for (int i = 0; i < count; ++i) {
        const QString id = QStringLiteral("app%1.desktop").arg(i);
        out.names[id] = QStringLiteral("App %1").arg(i);
        out.programs[QStringLiteral("/usr/bin/app%1").arg(i)] = id;
    }
    out.names[QStringLiteral("org.example.Editor.desktop")] = QStringLiteral("Editor");
    return out;
}

Sample process(const QString& path, double seconds, std::uint64_t start, std::uint64_t memory, QString scope = {})
{
    // Takes processor time in seconds and stores nanoseconds, so 2.5 becomes 2,500,000,000. The
    // final true marks the process as ours; the one sample that needs false is written out by hand
    // in the test.
    return Sample{std::uint64_t(seconds * 1e9), memory, path, start, std::move(scope), true};
}

TEST(AppLoadReader, CountsWhatEachApplicationUsedBetweenTwoSamples)
{
    // Pids 10 and 11 share this scope. The worker's path is in no program list, so its time and
    // memory reach the editor through the scope alone.
    const QString editor = QStringLiteral("org.example.Editor.desktop");
    const Samples previous{
        {10, process(QStringLiteral("/usr/bin/editor"), 1.0, 5, 100, editor)},
        {11, process(QStringLiteral("/usr/lib/editor/worker"), 2.0, 6, 200, editor)},
        {20, process(QStringLiteral("/usr/bin/app1"), 5.0, 7, 50)},
        {30, process(QStringLiteral("/usr/bin/app2"), 1.0, 8, 10)},
    };
    // A process gets processor time only when pid, start and path all match the earlier sample.
    // Pid 20 has the same path but start 70 instead of 7, and pid 30 has the same start but
    // another path, so both count 0 %.
    Samples current{
        // Two busy processes of one scope: (1.5 + 0.8) s over 2 s.
        {10, process(QStringLiteral("/usr/bin/editor"), 2.5, 5, 100, editor)},
        {11, process(QStringLiteral("/usr/lib/editor/worker"), 2.8, 6, 200, editor)},
        // The pid now belongs to a new process of the same program: memory only.
        {20, process(QStringLiteral("/usr/bin/app1"), 9.0, 70, 60)},
        // The pid now runs another program.
        {30, process(QStringLiteral("/usr/bin/app3"), 3.0, 8, 30)},
        // A daemon, and a process of another user.
        {40, process(QStringLiteral("/usr/sbin/daemon"), 9.0, 1, 1000)},
        {50, Sample{0, 5, QStringLiteral("/usr/bin/app4"), 9, {}, false}},
    };
    const auto loads = AppLoadReader::loads(previous, current, 2.0, apps(5));
    // The editor gets 2.3 s over 2 s, which is 115 %: one full core is 100 %, so values above that
    // are normal. Memory is the sum of 100 and 200. The daemon matches no application, and app4 is
    // known but its process is not ours, so neither appears.
    const std::vector<AppLoadReader::Load> expected{
        {QStringLiteral("app1.desktop"), 0, 60}, {QStringLiteral("app3.desktop"), 0, 30}, {editor, 115, 300}};
    ASSERT_EQ(loads.size(), expected.size());
    for (std::size_t i = 0; i < loads.size(); ++i) {
        EXPECT_EQ(loads[i].app, expected[i].app);
        EXPECT_NEAR(loads[i].cpu, expected[i].cpu, 1e-9);
        EXPECT_EQ(loads[i].memory, expected[i].memory);
    }
    // With no time between the samples the share must be 0, not the result of a division by zero.
    for (const auto& load : AppLoadReader::loads(previous, current, 0, apps(5)))
        EXPECT_EQ(load.cpu, 0);
}

TEST(AppLoadMonitor, RanksByWholePercentThenMemoryAndListsTwelve)
{
    std::vector<AppLoadReader::Load> loads;
    Samples current;
    for (int i = 0; i < 20; ++i) {
        const QString id = QStringLiteral("app%1.desktop").arg(i);
        // Load and memory both rise with the index, so apart from the two entries replaced below,
        // the expected order is simply from app19 downwards.
        loads.push_back({id, double(i), std::uint64_t(i)});
        current[100 + i] = process(QStringLiteral("/usr/bin/app%1").arg(i), 1, 50, 1);
    }
    // 42.4 and 41.6 both round to 42, so memory decides and app1 comes first. Comparing the raw
    // values, or cutting off the fraction, would put app0 first instead.
    loads[0] = {QStringLiteral("app0.desktop"), 42.4, 10};
    loads[1] = {QStringLiteral("app1.desktop"), 41.6, 20};
    // A second process of app2 started earlier; app3's later one owns the window.
    current[90] = process(QStringLiteral("/usr/bin/app2"), 1, 10, 1);
    // Pid 95 started at 99, later than pid 103 at 50, so picking the oldest process would give
    // 103. The window with no known owner must not disturb the choice.
    current[95] = process(QStringLiteral("/usr/bin/app3"), 1, 99, 1);
    const std::vector<platform::windows::ClientWindow> windows{{7, 95}, {8, std::nullopt}};

    const auto listed = AppLoadMonitor::rank(loads, current, apps(20), windows);
    ASSERT_EQ(listed.size(), 12u);
    EXPECT_EQ(listed[0].id, QStringLiteral("app1.desktop")); // both 42 %: the larger memory first
    EXPECT_EQ(listed[0].name, QStringLiteral("App 1"));
    EXPECT_EQ(listed[1].id, QStringLiteral("app0.desktop"));
    EXPECT_EQ(listed[2].id, QStringLiteral("app19.desktop"));
    // Two entries at 42 % and then app19 down to app10 make twelve, so app2 to app9 are cut off.
    EXPECT_EQ(listed[11].id, QStringLiteral("app10.desktop"));
    const auto find = [&](const char* id) {
        // The result is dereferenced without a check, so this may only be called with an id that
        // is in the list.
        return *std::find_if(listed.begin(), listed.end(), [&](const AppLoad& a) { return a.id == QLatin1String(id); });
    };
    const auto all = AppLoadMonitor::rank(loads, current, apps(20), windows);
    // app2 and app3 rank too low for the list of twelve, so they are ranked alone here to see
    // which pid each gets. app3 comes first with load 3 against 2.
    const auto full = AppLoadMonitor::rank({loads[2], loads[3]}, current, apps(20), windows);
    ASSERT_EQ(full.size(), 2u);
    EXPECT_EQ(full[0].pid, 95); // the window's owner
    EXPECT_EQ(full[1].pid, 90); // the oldest
    EXPECT_EQ(find("app12.desktop").pid, 112);
    EXPECT_EQ(all, listed);
}

TEST(ProcessorTemperature, TakesTheHottestDieSensorInRange)
{
    const QString sys = test::TestEnvironment::current().makeFolder(QStringLiteral("sys"));
    const auto sensor = [&](const QString& monitor, int n, const QByteArray& label, int millidegrees) {
        const QString folder = sys + QStringLiteral("/class/hwmon/") + monitor;
        ASSERT_TRUE(test::writeFixture(folder + QStringLiteral("/temp%1_label").arg(n), label + "\n"));
        ASSERT_TRUE(test::writeFixture(
            folder + QStringLiteral("/temp%1_input").arg(n), QByteArray::number(millidegrees) + "\n"));
    };
    // With neither sensors nor zones there is no reading, which is distinct from 0 degrees.
    EXPECT_FALSE(ProcessorTemperature::read(sys).has_value());
    // A thermal zone counts only without a labelled sensor.
    ASSERT_TRUE(test::writeFixture(sys + QStringLiteral("/class/thermal/thermal_zone0/type"), "x86_pkg_temp\n"));
    ASSERT_TRUE(test::writeFixture(sys + QStringLiteral("/class/thermal/thermal_zone0/temp"), "47000\n"));
    // The acpitz zone is hotter, yet 47 is expected: only the zone with the processor package's
    // type counts.
    ASSERT_TRUE(test::writeFixture(sys + QStringLiteral("/class/thermal/thermal_zone1/type"), "acpitz\n"));
    ASSERT_TRUE(test::writeFixture(sys + QStringLiteral("/class/thermal/thermal_zone1/temp"), "90000\n"));
    EXPECT_EQ(ProcessorTemperature::read(sys), 47.0);

    sensor(QStringLiteral("hwmon0"), 1, "Tctl", 45200);
    sensor(QStringLiteral("hwmon0"), 2, "Core 3", 99000);
    sensor(QStringLiteral("hwmon1"), 1, "Package id 0", 51000);
    // At 140 degrees this is the highest value with an accepted kind of label, and it is dropped
    // as out of range. "Core 3" at 99 is dropped for its label. That leaves 45.2 and 51, of which
    // the higher wins.
    sensor(QStringLiteral("hwmon2"), 1, "Tdie", 140000);
    EXPECT_EQ(ProcessorTemperature::read(sys), 51.0);
}

class AppLoadLoop : public ::testing::Test {
protected:
    void settle()
    {
        // Events run before each drain, so a job that did some work is followed by another round
        // that delivers its result. The loop ends once a drain finds nothing to run.
        do
            QCoreApplication::processEvents();
        while (executor.drain() > 0);
    }

    platform::clock::ManualClock clock;
    platform::executor::QueuedExecutor executor;
    platform::workspace::SimulatedWorkspace workspace;
    platform::windows::SimulatedClientWindows windows;
    QString proc = test::TestEnvironment::current().makeFolder(QStringLiteral("proc"));
    QString sys = test::TestEnvironment::current().makeFolder(QStringLiteral("sys"));
    // Declared last, so it is built after everything passed to it and destroyed before it.
    AppLoadMonitor monitor{{clock, executor, workspace, windows, proc, sys}};
};

TEST_F(AppLoadLoop, FirstFiguresAfterSevenTenthsThenEveryTwoSeconds)
{
    workspace.install(QStringLiteral("viewer.desktop"), QStringLiteral("Viewer"), {QStringLiteral("/usr/bin/viewer")});
    addProcess(proc, 100, QStringLiteral("/usr/bin/viewer"), 0, 5, 10);
    ASSERT_TRUE(test::writeFixture(sys + QStringLiteral("/class/hwmon/hwmon0/temp1_label"), "Tdie\n"));
    ASSERT_TRUE(test::writeFixture(sys + QStringLiteral("/class/hwmon/hwmon0/temp1_input"), "50500\n"));

    monitor.start();
    // The second start must change nothing; the single pending timer checked below shows that no
    // second loop began.
    monitor.start();
    settle();
    EXPECT_EQ(monitor.temperature(), 50.5);
    // The temperature needs one reading, but a load needs the difference of two samples, so the
    // list is still empty after the first.
    EXPECT_TRUE(monitor.apps().empty());
    ASSERT_EQ(clock.pendingCount(), 1u);

    // 0.35 s of processor time in the 0.7 s: 50 %.
    addProcess(proc, 100, QStringLiteral("/usr/bin/viewer"), 35 * 10'000'000 / tick, 5, 10);
    clock.advance(0.69);
    settle();
    EXPECT_TRUE(monitor.apps().empty());
    clock.advance(0.01);
    settle();
    ASSERT_EQ(monitor.apps().size(), 1u);
    EXPECT_EQ(monitor.apps()[0].name, QStringLiteral("Viewer"));
    EXPECT_NEAR(monitor.apps()[0].cpu, 50, 1e-6);
    EXPECT_EQ(monitor.apps()[0].pid, 100);

    // The ticks on disk no longer change, so a sample taken too early would already show 0 %. The
    // 50 % stays until the full two seconds have passed.
    clock.advance(1.9);
    settle();
    EXPECT_NEAR(monitor.apps()[0].cpu, 50, 1e-6);
    clock.advance(0.1);
    settle();
    EXPECT_NEAR(monitor.apps()[0].cpu, 0, 1e-6);

    // Stopped, the list stays and nothing more is sampled.
    monitor.stop();
    EXPECT_EQ(clock.pendingCount(), 0u);
    EXPECT_EQ(monitor.apps().size(), 1u);
    // Starting again takes a new first sample, and the old list stays until a second one can
    // replace it.
    monitor.start();
    settle();
    EXPECT_EQ(monitor.apps().size(), 1u);
    EXPECT_EQ(clock.pendingCount(), 1u);
}

TEST_F(AppLoadLoop, QuitClosesTheWindowsElseEndsOnlyTheSameProcess)
{
    windows.setClients({{7, 100}, {8, 100}, {9, 300}});
    // Both windows of pid 100 are closed, and window 9 of another process is left alone. The next
    // call has no pid and so closes nothing; the simulated windows keep their record, hence still
    // two.
    monitor.quit({QStringLiteral("a.desktop"), QStringLiteral("A"), 1, 1, 100});
    EXPECT_EQ(windows.closed(), (std::vector<std::uint32_t>{7, 8}));
    monitor.quit({QStringLiteral("a.desktop"), QStringLiteral("A"), 1, 1, std::nullopt});
    EXPECT_EQ(windows.closed().size(), 2u);

    // Without windows the process is asked to end, when it is still the one sampled.
    QProcess sleeper;
    sleeper.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(sleeper.waitForStarted());
    const auto pid = std::int32_t(sleeper.processId());
    // A real process is needed here, since terminate() compares the pid's current path and start
    // with those given. A pid can be reused, so either one differing must leave the process
    // running, which the 200 ms wait confirms.
    const Sample sampled = AppLoadReader::sample().at(pid);
    EXPECT_FALSE(AppLoadReader::terminate(pid, sampled.path, sampled.start + 1));
    EXPECT_FALSE(AppLoadReader::terminate(pid, QStringLiteral("/usr/bin/other"), sampled.start));
    EXPECT_FALSE(sleeper.waitForFinished(200));
    EXPECT_TRUE(AppLoadReader::terminate(pid, sampled.path, sampled.start));
    EXPECT_TRUE(sleeper.waitForFinished(10000));
    // QProcess reports a death by signal as a crash exit, so this shows that sleep was ended and
    // did not run out its 60 seconds.
    EXPECT_EQ(sleeper.exitStatus(), QProcess::CrashExit);
}

} // namespace
} // namespace vesk
