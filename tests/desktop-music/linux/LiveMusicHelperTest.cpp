// The built Live Music helper as real processes on a private X server with openbox, in the test's
// own App Group container: the main program's controller starts, finds, replaces and ends it
// through the Linux workspace. The helper runs from a copy in a temporary install tree, so the
// helpers other tests start from the build are never among those found.
#include "app/desktop-music/DesktopMusicController.h"
#include "app/desktop-music/PlayerFootprint.h"
#include "platform/screens/SimulatedScreens.h"
#include "platform/workspace/linux/GioWorkspace.h"

#include "tests/shell/model/ModelFixture.h"
#include "tests/support/TestServers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <signal.h>

namespace vesk::test {
namespace {

using Key = DesktopMusicStore::Key;

const QString builtHelper = QStringLiteral(VESK_BUNDLE_DIR "/lib/tallowmere/tallowmere-live-music");

class LiveMusicHelperProcess : public ModelFixture {
protected:
    void SetUp() override
    {
        if (!display.start(QStringLiteral("1280x800")))
            GTEST_SKIP() << display.error().toStdString();
        ASSERT_TRUE(display.startWindowManager()) << display.error().toStdString();
        // The helpers this process starts inherit its environment.
        qputenv("DISPLAY", display.name().toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
        qunsetenv("WAYLAND_DISPLAY");
    }

    void TearDown() override
    {
        // Whatever still runs reads this and ends.
        store.write(false, Key::enabled);
        for (auto* process : {&first, &second})
            if (process->state() != QProcess::NotRunning && !process->waitForFinished(10000))
                process->kill();
        for (const auto pid : workspace.runningHelpers(helper))
            EXPECT_TRUE(QTest::qWaitFor([&] { return workspace.hasEnded(pid); }, 10000));
    }

    // A copy of the built helper at `folder`, replacing the one there as a rebuild does.
    QString install(const QString& folder) const
    {
        const QString path = TestEnvironment::current().makeFolder(folder) + QStringLiteral("/tallowmere-live-music");
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(builtHelper, path));
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    void start(QProcess& process, const QString& program)
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, {});
        ASSERT_TRUE(process.waitForStarted(5000)) << process.errorString().toStdString();
    }

    // The main program's controller, of build `build`, installed.
    DesktopMusicController& mainProgram(const QString& build)
    {
        controller = std::make_unique<DesktopMusicController>(DesktopMusicController::Platform{
            store, clock, *defaults, screens, nullptr, &workspace, false, [] {}, build, helper, 4242});
        controller->install(make(false));
        return *controller;
    }

    std::optional<std::int32_t> footprintPid() const
    {
        const auto footprint = store.read<PlayerFootprint>(Key::footprint);
        return footprint ? std::optional(footprint->pid) : std::nullopt;
    }

    // Whether the process shows a window titled "Desktop Music".
    bool showsPlayer(std::int64_t pid) const
    {
        QString out;
        return display.run(QStringLiteral("xdotool"),
                   {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                       QStringLiteral("--pid"), QString::number(pid), QStringLiteral("--name"),
                       QStringLiteral("^Desktop Music$")},
                   &out)
            == 0
            && !out.trimmed().isEmpty();
    }

    // Moves the manual clock on by the real time gone since the last call, so the controller's
    // waits for a real process last as long as they would in the program, however loaded the
    // machine is.
    void keepTime()
    {
        if (!realTime.isValid())
            realTime.start();
        advance(realTime.restart() / 1000.0);
    }

    // The one helper the workspace finds, once it is there.
    std::int64_t onlyHelper()
    {
        std::vector<std::int64_t> found;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (found = workspace.runningHelpers(helper)).size() == 1; }, 10000));
        return found.empty() ? 0 : found.front();
    }

    PrivateDisplay display;
    // The container of the build's App Group, where the built programs look.
    DesktopMusicStore store{VeskSnapshot::file(QStringLiteral(VESK_APP_GROUP))};
    platform::screens::SimulatedScreens screens{*defaults};
    platform::workspace::GioWorkspace workspace;
    QString helper = install(QStringLiteral("install/lib/tallowmere"));
    std::unique_ptr<DesktopMusicController> controller;
    QProcess first, second;
    QElapsedTimer realTime;
};

TEST_F(LiveMusicHelperProcess, OffOrWithoutAContainerItEndsAtOnceWithoutAWindow)
{
    const auto snapshot = VeskSnapshot::file(QStringLiteral(VESK_APP_GROUP));
    ASSERT_TRUE(snapshot);
    for (const bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "switched off" : "no container");
        if (folder) {
            ASSERT_TRUE(store.write(false, Key::enabled));
        } else {
            ASSERT_TRUE(QDir(QFileInfo(*snapshot).absolutePath()).removeRecursively());
        }
        QProcess helperProcess;
        start(helperProcess, helper);
        ASSERT_TRUE(helperProcess.waitForFinished(10000));
        EXPECT_EQ(helperProcess.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(helperProcess.exitCode(), 0);
        EXPECT_EQ(footprintPid(), std::nullopt) << "it never placed a window";
    }
}

TEST_F(LiveMusicHelperProcess, SwitchedOnTheMainProgramStartsItWithItsWindowAndSwitchedOffItEnds)
{
    auto& main = mainProgram(QStringLiteral("7"));
    main.setEnabled(true);
    const auto pid = onlyHelper();
    ASSERT_NE(pid, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return footprintPid() == pid && showsPlayer(pid); }, 10000))
        << "footprint pid " << footprintPid().value_or(0) << ", helper " << pid;
    EXPECT_FALSE(main.launchPending());
    EXPECT_EQ(defaults->text(DesktopMusicController::buildSetting), QStringLiteral("7"));

    main.setEnabled(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return workspace.hasEnded(pid); }, 10000));
}

TEST_F(LiveMusicHelperProcess, AKilledHelperIsStartedAgainWithItsWindow)
{
    auto& main = mainProgram(QStringLiteral("7"));
    main.setEnabled(true);
    const auto killed = onlyHelper();
    ASSERT_NE(killed, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return footprintPid() == killed; }, 20000));

    ASSERT_EQ(::kill(static_cast<pid_t>(killed), SIGKILL), 0);
    std::int64_t again = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto found = workspace.runningHelpers(helper);
            again = found.size() == 1 && found.front() != killed ? found.front() : 0;
            return again != 0 && footprintPid() == again && showsPlayer(again);
        },
        // A loaded machine may take long to start a process and map its window.
        30000))
        << "helper " << again << ", footprint pid " << footprintPid().value_or(0);
    EXPECT_EQ(main.issue(), std::nullopt);
    EXPECT_TRUE(main.enabled());
}

TEST_F(LiveMusicHelperProcess, AnOldBuildsDeletedHelperIsReplacedAndACopyElsewhereIsLeftAlone)
{
    ASSERT_TRUE(store.write(true, Key::enabled));
    start(first, install(QStringLiteral("elsewhere")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return footprintPid() == first.processId(); }, 10000));
    start(second, helper);
    ASSERT_TRUE(QTest::qWaitFor([&] { return footprintPid() == second.processId(); }, 10000));
    // The old build's program is replaced on disk while its helper runs.
    install(QStringLiteral("install/lib/tallowmere"));
    defaults->setText(DesktopMusicController::buildSetting, QStringLiteral("6"));

    // The first reload finds the player on and the helper of another build: asked to quit, waited
    // for on the clock, then the new one opened.
    keepTime();
    mainProgram(QStringLiteral("7"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            keepTime();
            return second.state() == QProcess::NotRunning;
        },
        10000));
    EXPECT_EQ(second.exitCode(), 0) << "it quit when asked";
    std::int64_t replacement = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            keepTime();
            const auto found = workspace.runningHelpers(helper);
            replacement = found.size() == 1 ? found.front() : 0;
            return replacement != 0 && footprintPid() == replacement && showsPlayer(replacement);
        },
        10000))
        << "helper " << replacement << ", footprint pid " << footprintPid().value_or(0) << ", issue "
        << controller->issue().value_or(QString()).toStdString();
    EXPECT_EQ(defaults->text(DesktopMusicController::buildSetting), QStringLiteral("7"));
    EXPECT_EQ(first.state(), QProcess::Running) << "the copy at another path was never signalled";
}

} // namespace
} // namespace vesk::test
