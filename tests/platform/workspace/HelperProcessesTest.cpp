// The helper processes of the Linux workspace against real processes: a stand-in helper copied
// into a temporary install tree, started, found by its path, asked to quit and reaped.
#include "platform/workspace/linux/GioWorkspace.h"

#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

namespace platform::workspace {
namespace {

// A copy of the stand-in at `folder`/tallowmere-live-music, replacing the one there.
QString installStandIn(const QString& folder)
{
    const QString path = vesk::test::TestEnvironment::current().makeFolder(folder) + "/tallowmere-live-music";
    QFile::remove(path);
    EXPECT_TRUE(QFile::copy(QStringLiteral(VESK_WORKSPACE_HELPER), path));
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Opens the program; the error's text, or nothing once it started.
std::optional<QString> opened(GioWorkspace& workspace, const QString& program)
{
    std::optional<std::optional<QString>> answer;
    workspace.openHelper(program, [&](std::optional<QString> error) { answer = std::move(error); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 5000));
    return answer.value_or(QStringLiteral("no answer"));
}

QByteArray environmentOf(std::int64_t pid)
{
    QFile file(QStringLiteral("/proc/%1/environ").arg(pid));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString executableOf(std::int64_t pid)
{
    char target[4096];
    const QByteArray link = QStringLiteral("/proc/%1/exe").arg(pid).toLocal8Bit();
    const ssize_t length = ::readlink(link.constData(), target, sizeof target);
    return length > 0 ? QString::fromLocal8Bit(target, length) : QString();
}

bool reaped(std::int64_t pid)
{
    return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}

TEST(HelperProcesses, StartsTheHelperQuietlyFindsItByItsPathAndEndsItPolitely)
{
    const QString helper = installStandIn(QStringLiteral("install/lib"));
    const QString elsewhere = installStandIn(QStringLiteral("elsewhere"));
    qputenv("DESKTOP_STARTUP_ID", "vesk-test");
    qputenv("XDG_ACTIVATION_TOKEN", "vesk-test");
    GioWorkspace workspace;
    ASSERT_EQ(opened(workspace, helper), std::nullopt);
    qunsetenv("DESKTOP_STARTUP_ID");
    qunsetenv("XDG_ACTIVATION_TOKEN");
    QProcess copy;
    copy.start(elsewhere, {});
    ASSERT_TRUE(copy.waitForStarted(5000));

    const auto found = workspace.runningHelpers(helper);
    ASSERT_EQ(found.size(), 1u);
    const auto pid = found.front();
    EXPECT_NE(pid, copy.processId());
    EXPECT_EQ(::getsid(static_cast<pid_t>(pid)), pid) << "a session of its own";
    const QByteArray environment = environmentOf(pid);
    EXPECT_FALSE(environment.contains("DESKTOP_STARTUP_ID="));
    EXPECT_FALSE(environment.contains("XDG_ACTIVATION_TOKEN="));
    EXPECT_TRUE(environment.contains("HOME=")) << "the rest is passed on";

    EXPECT_FALSE(workspace.hasEnded(pid));
    workspace.askToQuit(pid);
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspace.hasEnded(pid); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return reaped(pid); }, 5000)) << "our own child leaves no zombie";
    EXPECT_TRUE(workspace.hasEnded(pid)) << "also once the pid is gone";
    EXPECT_TRUE(workspace.runningHelpers(helper).empty());
    EXPECT_EQ(copy.state(), QProcess::Running) << "a copy at another path is none of ours";
    copy.terminate();
    EXPECT_TRUE(copy.waitForFinished(5000));

    EXPECT_NE(opened(workspace, QStringLiteral("/nonexistent/tallowmere-live-music")), std::nullopt);
}

TEST(HelperProcesses, AHelperWhoseProgramWasReplacedIsStillFoundInPidOrder)
{
    const QString helper = installStandIn(QStringLiteral("install/lib"));
    GioWorkspace workspace;
    ASSERT_EQ(opened(workspace, helper), std::nullopt);
    const auto before = workspace.runningHelpers(helper);
    ASSERT_EQ(before.size(), 1u);
    // A rebuild writes a new file in the old one's place.
    installStandIn(QStringLiteral("install/lib"));
    ASSERT_EQ(executableOf(before.front()), helper + QStringLiteral(" (deleted)"));
    ASSERT_EQ(opened(workspace, helper), std::nullopt);

    const auto found = workspace.runningHelpers(helper);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_LT(found[0], found[1]);
    EXPECT_NE(std::find(found.begin(), found.end(), before.front()), found.end()) << "the old build's helper";
    for (const auto pid : found)
        workspace.askToQuit(pid);
    EXPECT_TRUE(QTest::qWaitFor([&] { return workspace.hasEnded(found[0]) && workspace.hasEnded(found[1]); }, 5000));
}

} // namespace
} // namespace platform::workspace
