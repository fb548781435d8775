// The helper processes of the Linux workspace against real processes: a stand-in helper copied
// into a temporary install tree, started, found by its path, asked to quit and reaped.
#include "platform/workspace/linux/GioWorkspace.h"

#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

namespace platform::workspace {
namespace {

// A copy of the stand-in at `folder`/tallowmere-live-music, replacing the one there.
QString installStandIn(const QString& folder)
{
    const QString path = vesk::test::TestEnvironment::current().makeFolder(folder) + "/tallowmere-live-music";
    // QFile::copy refuses to overwrite an existing target, so the old file has to go first.
    // Removing it only unlinks the name: a process still running the old program keeps that file,
    // and its /proc exe link then ends in " (deleted)".
    QFile::remove(path);
    EXPECT_TRUE(QFile::copy(QStringLiteral(VESK_WORKSPACE_HELPER), path));
    // Sets the owner bits outright, so the copy can be started whatever mode it took over from its
    // source.
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Opens the program; the error's text, or nothing once it started. `started` gets the pid the
// answer names.
std::optional<QString> opened(GioWorkspace& workspace, const QString& program, std::int64_t* started = nullptr)
{
    // The outer optional tells whether the callback ran, the inner one carries its error. A
    // successful start is thus an engaged outer value holding nullopt, and value_or hands that
    // nullopt back; only a callback that stays away for the five seconds yields "no answer".
    std::optional<std::optional<QString>> answer;
    workspace.openHelper(program, [&](std::optional<QString> error, std::int64_t pid) {
        answer = std::move(error);
        if (started)
            *started = pid;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 5000));
    return answer.value_or(QStringLiteral("no answer"));
}

// The kernel shows the environment the process was started with, as NAME=value strings separated
// by NUL bytes, so this tells what the starter handed over. A process that is gone or unreadable
// gives an empty array.
QByteArray environmentOf(std::int64_t pid)
{
    QFile file(QStringLiteral("/proc/%1/environ").arg(pid));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Follows the exe link, which the kernel keeps pointing at the program file itself, whatever the
// process was called when started. readlink does not terminate the text, so the returned length
// bounds the string; an error gives -1 and thus an empty string.
QString executableOf(std::int64_t pid)
{
    char target[4096];
    const QByteArray link = QStringLiteral("/proc/%1/exe").arg(pid).toLocal8Bit();
    const ssize_t length = ::readlink(link.constData(), target, sizeof target);
    return length > 0 ? QString::fromLocal8Bit(target, length) : QString();
}

// An ended child keeps its /proc folder as a zombie until its parent waits for it. A missing
// folder therefore proves more than that the process has exited.
bool reaped(std::int64_t pid)
{
    return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}

TEST(HelperProcesses, StartsTheHelperQuietlyFindsItByItsPathAndEndsItPolitely)
{
    const QString helper = installStandIn(QStringLiteral("install/lib"));
    // The same file name in another folder, so the name alone cannot tell the two processes apart.
    const QString elsewhere = installStandIn(QStringLiteral("elsewhere"));
    // Both variables must be set before the helper is opened, since a child would otherwise
    // inherit them from here; the environment checks below rely on that.
    qputenv("DESKTOP_STARTUP_ID", "vesk-test");
    qputenv("XDG_ACTIVATION_TOKEN", "vesk-test");
    GioWorkspace workspace;
    std::int64_t started = 0;
    ASSERT_EQ(opened(workspace, helper, &started), std::nullopt);
    // Taken back before the copy starts, because QProcess passes this process's environment on.
    qunsetenv("DESKTOP_STARTUP_ID");
    qunsetenv("XDG_ACTIVATION_TOKEN");
    QProcess copy;
    copy.start(elsewhere, {});
    ASSERT_TRUE(copy.waitForStarted(5000));

    const auto found = workspace.runningHelpers(helper);
    ASSERT_EQ(found.size(), 1u);
    const auto pid = found.front();
    EXPECT_EQ(pid, started) << "the answer names the process it started";
    EXPECT_NE(pid, copy.processId());
    // getsid returns the pid of the session's leader, so the two are equal only when the helper
    // leads a session and does not share the test's.
    EXPECT_EQ(::getsid(static_cast<pid_t>(pid)), pid) << "a session of its own";
    const QByteArray environment = environmentOf(pid);
    EXPECT_FALSE(environment.contains("DESKTOP_STARTUP_ID="));
    EXPECT_FALSE(environment.contains("XDG_ACTIVATION_TOKEN="));
    // This also shows that the environment could be read: an empty array would pass the two checks
    // above.
    EXPECT_TRUE(environment.contains("HOME=")) << "the rest is passed on";

    EXPECT_FALSE(workspace.hasEnded(pid));
    workspace.askToQuit(pid);
    // A process can have ended and still be a zombie, so the end and the reaping are waited for
    // one after the other. hasEnded is then asked again, now for a pid that has no /proc folder
    // left.
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspace.hasEnded(pid); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return reaped(pid); }, 5000)) << "our own child leaves no zombie";
    EXPECT_TRUE(workspace.hasEnded(pid)) << "also once the pid is gone";
    EXPECT_TRUE(workspace.runningHelpers(helper).empty());
    EXPECT_EQ(copy.state(), QProcess::Running) << "a copy at another path is none of ours";
    copy.terminate();
    EXPECT_TRUE(copy.waitForFinished(5000));

    // Neither a pid nor the expected 0, so the check below shows that the callback wrote the
    // value.
    started = -1;
    EXPECT_NE(opened(workspace, QStringLiteral("/nonexistent/tallowmere-live-music"), &started), std::nullopt);
    EXPECT_EQ(started, 0) << "no pid with an error";
}

TEST(HelperProcesses, AHelperKeepingItsDataElsewhereIsAnotherSessionsAndNoneOfOurs)
{
    // Another desk of the same user (another display, a test's own folders) runs the same helper
    // with its own data: asked to quit or adopted, its player would leave that desk.
    const QString helper = installStandIn(QStringLiteral("install/lib"));
    const auto& environment = vesk::test::TestEnvironment::current();
    struct Case {
        const char* what;
        QString home;
        // Without a value the variable is removed from the child's environment, which is not the
        // same as setting it to an empty text.
        std::optional<QString> dataHome;
        bool ours;
    };
    // What counts is the data folder that the two variables lead to, not how it is written: "/./"
    // after our own folder names the same place. In the last two rows the data folder falls back
    // to the one under other-home, once because the variable is unset and once because the XDG
    // rules ignore relative paths.
    const Case cases[] = {
        {"our own folders", environment.home(), environment.dataHome(), true},
        {"our data home written another way", environment.home(), environment.dataHome() + QStringLiteral("/./"), true},
        {"another data home", environment.home(), environment.makeFolder(QStringLiteral("other/share")), false},
        {"another home without a data home", environment.makeFolder(QStringLiteral("other-home")), std::nullopt, false},
        {"a relative data home, ignored for the home's", environment.makeFolder(QStringLiteral("other-home")),
            QStringLiteral("share"), false},
    };
    GioWorkspace workspace;
    for (const Case& c : cases) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), c.home);
        if (c.dataHome)
            env.insert(QStringLiteral("XDG_DATA_HOME"), *c.dataHome);
        else
            env.remove(QStringLiteral("XDG_DATA_HOME"));
        QProcess copy;
        copy.setProcessEnvironment(env);
        copy.start(helper, {});
        // QProcess reports the start once the program has been executed, so /proc already shows
        // the helper's path and the environment of this row.
        ASSERT_TRUE(copy.waitForStarted(5000)) << c.what;
        const auto found = workspace.runningHelpers(helper);
        // Looks for this row's pid instead of counting, so each row is judged by its own process
        // alone.
        EXPECT_EQ(std::find(found.begin(), found.end(), copy.processId()) != found.end(), c.ours) << c.what;
        copy.terminate();
        EXPECT_TRUE(copy.waitForFinished(5000)) << c.what;
    }
}

TEST(HelperProcesses, RunningProgramsAreNamedByTheirExecutableFile)
{
    const QString folder = vesk::test::TestEnvironment::current().makeFolder(QStringLiteral("browser"));
    const QString browser = folder + QStringLiteral("/firefox-esr");
    ASSERT_TRUE(QFile::copy(QStringLiteral(VESK_WORKSPACE_HELPER), browser));
    QFile(browser).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    GioWorkspace workspace;
    // Nothing by that name may be running beforehand, or finding it later would prove nothing.
    EXPECT_FALSE(workspace.runningProgramNames().contains(QStringLiteral("firefox-esr")));
    QProcess process;
    process.setProgram(browser);
    process.start();
    ASSERT_TRUE(process.waitForStarted(5000));
    const QStringList names = workspace.runningProgramNames();
    EXPECT_TRUE(names.contains(QStringLiteral("firefox-esr"))) << qPrintable(names.join(u' '));
    EXPECT_EQ(names.count(QStringLiteral("firefox-esr")), 1);
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(5000));
    // waitForFinished has also reaped the child, so not even a zombie is left to be listed.
    EXPECT_FALSE(workspace.runningProgramNames().contains(QStringLiteral("firefox-esr")));
}

TEST(HelperProcesses, AHelperWhoseProgramWasReplacedIsStillFoundInPidOrder)
{
    const QString helper = installStandIn(QStringLiteral("install/lib"));
    GioWorkspace workspace;
    ASSERT_EQ(opened(workspace, helper), std::nullopt);
    // Taken while the helper's file is still in place, to recognise the old process after the
    // replacement.
    const auto before = workspace.runningHelpers(helper);
    ASSERT_EQ(before.size(), 1u);
    // A rebuild writes a new file in the old one's place.
    installStandIn(QStringLiteral("install/lib"));
    // Makes sure that the case really arises: the running process now has a path that differs from
    // the one searched for by this suffix.
    ASSERT_EQ(executableOf(before.front()), helper + QStringLiteral(" (deleted)"));
    ASSERT_EQ(opened(workspace, helper), std::nullopt);

    const auto found = workspace.runningHelpers(helper);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_LT(found[0], found[1]);
    // Searched for in the whole list, because pids wrap around and the older helper need not have
    // the lower one.
    EXPECT_NE(std::find(found.begin(), found.end(), before.front()), found.end()) << "the old build's helper";
    for (const auto pid : found)
        workspace.askToQuit(pid);
    EXPECT_TRUE(QTest::qWaitFor([&] { return workspace.hasEnded(found[0]) && workspace.hasEnded(found[1]); }, 5000));
}

// Children of this process that have ended and wait to be reaped.
int zombieChildren()
{
    int zombies = 0;
    const auto entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const auto& entry : entries) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        // Entries of /proc that are no processes have no such file, and a process may vanish
        // between the listing and the opening; both are passed over.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (comm) state ppid …"
        const QByteArray line = stat.readAll();
        // The name in parentheses may itself hold spaces and parentheses, so the fields are
        // counted from the last ")". For "42 (a b) Z 7 …" that is index 7, the text from index 9
        // is "Z 7 …", and the state and the parent's pid become fields 0 and 1.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[0] == "Z" && fields[1].toLongLong() == ::getpid())
            ++zombies;
    }
    return zombies;
}

TEST(HelperProcesses, TheEndOfAHelperIsToldOnceAndItsChildReapedWithOrWithoutPidfds)
{
    for (const bool pidfds : {true, false}) {
        SCOPED_TRACE(pidfds ? "pidfds" : "no pidfds");
        // Each round has its own folder, so a search by path finds only the helper of that round.
        const QString helper = installStandIn(pidfds ? QStringLiteral("with") : QStringLiteral("without"));
        GioWorkspace workspace(pidfds);
        ASSERT_EQ(opened(workspace, helper), std::nullopt);
        const auto found = workspace.runningHelpers(helper);
        ASSERT_EQ(found.size(), 1u);
        const auto pid = found.front();
        const auto end = workspace.watchEnd(pid);
        ASSERT_TRUE(end);
        QSignalSpy ended(end.get(), &ProcessEnd::ended);
        // Lets the event loop run, so a signal sent too early would be counted here.
        QTest::qWait(50);
        EXPECT_EQ(ended.count(), 0) << "told while it runs";

        // SIGKILL cannot be caught or blocked, and it is sent past the workspace, which has to
        // learn of the end by watching.
        ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended.count() > 0; }, 10000));
        EXPECT_EQ(ended.at(0).at(0).value<std::int64_t>(), pid);
        EXPECT_TRUE(end->hasEnded());
        // The signal may come before the child is reaped, so this is waited for separately. The
        // count of zombies covers all children of the test process, not just this pid.
        EXPECT_TRUE(QTest::qWaitFor([&] { return reaped(pid) && zombieChildren() == 0; }, 10000))
            << "our own child leaves no zombie";
        EXPECT_FALSE(workspace.watchEnd(pid)) << "an ended process cannot be followed";
    }
}

} // namespace
} // namespace platform::workspace
