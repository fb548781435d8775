/*
 * Drives the desktop player's controller in its two roles, the main program that starts a separate
 * helper and the helper that owns the window, against simulated screens, windows, processes and
 * clock. Most tests put values in the store first and then install the controller, which reads
 * them at that point; later values arrive through a reload, as after a write by the other program.
 * Processes and time move when a test ends a helper, finishes an opening or advances the clock.
 */
#include "app/desktop-music/DesktopMusicController.h"
#include "app/desktop-music/DesktopMusicWindow.h"
#include "app/desktop-music/PlayerPlacement.h"

#include "tests/desktop-music/DesktopMusicFixture.h"
#include "tests/support/ExpectedWarnings.h"
#include "tests/support/XWindows.h"

#include <QSignalSpy>

#include <cmath>

using namespace vesk;
using Key = DesktopMusicStore::Key;
using Process = platform::workspace::SimulatedWorkspace::Process;

namespace {

using DesktopMusicControllerTest = test::DesktopMusicFixture;
using test::desk;
using test::helperPath;

} // namespace

TEST_F(DesktopMusicControllerTest, StoredScaleAndLayoutAreKeptInRangeInBothRoles)
{
    struct Case {
        QByteArray scale;
        QByteArray layout;
        double expectedScale;
        DesktopMusicLayout expectedLayout;
    };
    // Numbers outside 0.8 to 1.2 are pulled to the nearer end, while a scale that does not decode
    // falls back to 1 and such a layout to vertical. 1e999 overflows a double, so it takes the
    // fallback rather than the upper limit.
    const std::vector<Case> cases{
        {"5", "\"sleeve\"", 1.2, DesktopMusicLayout::sleeve},
        {"0.1", "\"horizontal\"", 0.8, DesktopMusicLayout::horizontal},
        {"1e999", "\"round\"", 1.0, DesktopMusicLayout::vertical},
        {"\"big\"", "17", 1.0, DesktopMusicLayout::vertical},
    };
    for (const bool isPlayer : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(isPlayer ? "helper " : "main ") + c.scale.toStdString());
            AtomicFile::write(*store.file(Key::scale), c.scale);
            AtomicFile::write(*store.file(Key::layout), c.layout);
            AtomicFile::write(*store.file(Key::enabled), "true");
            // Looks at the layout alone: 17 is no string and round is no layout. The last two rows
            // have a bad scale too, yet one warning is expected for them, since the scale is not
            // moved aside.
            const bool damaged = c.layout.front() != '"' || c.layout == "\"round\"";
            const test::ExpectedWarnings movedAside("vesk.desktop-music");
            auto& controller = installed(isPlayer);
            EXPECT_EQ(controller.scale(), c.expectedScale);
            EXPECT_EQ(controller.layout(), c.expectedLayout);
            const Size base = size(c.expectedLayout);
            EXPECT_EQ(controller.size(), (Size{base.width * c.expectedScale, base.height * c.expectedScale}));
            // A value that does not decode counts for this reload only. The helper leaves the file;
            // the main program's migration moves it aside for the user, and writes nothing in its place.
            const bool moved = damaged && !isPlayer;
            EXPECT_EQ(AtomicFile::read(*store.file(Key::layout)), moved ? std::nullopt : std::optional(c.layout));
            EXPECT_EQ(movedAside.count(), moved ? 1 : 0);
            if (isPlayer) {
                ASSERT_TRUE(controller.panel());
                // The window has whole pixels where the controller keeps the exact product: sleeve
                // at 1.2 is 384 by 463.2 for the controller and 384 by 463 on screen.
                EXPECT_EQ(windowFrame().size,
                    (Size{std::round(base.width * c.expectedScale), std::round(base.height * c.expectedScale)}));
            }
        }
    }
}

TEST_F(DesktopMusicControllerTest, SetScaleClampsAndWritesOnlyAChange)
{
    auto& controller = installed(false);
    // 0.5 is below the range, so the limit 0.8 is what reaches both the store and the controller.
    controller.setScale(0.5);
    EXPECT_EQ(store.read<double>(Key::scale), 0.8);
    EXPECT_EQ(controller.scale(), 0.8);
    // Clearing the key behind the controller's back makes a needless write show: the controller
    // still holds 0.8, so setting 0.8 must leave the key absent. NaN must be dropped too.
    store.clear(Key::scale);
    controller.setScale(0.8);
    EXPECT_EQ(store.read<double>(Key::scale), std::nullopt);
    controller.setScale(std::nan(""));
    EXPECT_EQ(store.read<double>(Key::scale), std::nullopt);
    controller.setLayout(DesktopMusicLayout::sleeve);
    EXPECT_EQ(store.read<DesktopMusicLayout>(Key::layout), DesktopMusicLayout::sleeve);
    EXPECT_EQ(controller.size(), (Size{320 * 0.8, 386 * 0.8}));
}

TEST_F(DesktopMusicControllerTest, WideLayoutsAreDarkWhateverTheAppearance)
{
    auto& controller = installed(false);
    // With the light appearance stored, a dark result can come from the layout alone.
    writeFromOtherProgram(VeskAppearance::light, Key::appearance);
    const std::vector<std::pair<DesktopMusicLayout, VeskAppearance>> cases{
        {DesktopMusicLayout::vertical, VeskAppearance::light},
        {DesktopMusicLayout::horizontal, VeskAppearance::dark},
        {DesktopMusicLayout::sleeve, VeskAppearance::dark},
    };
    for (const auto& [layout, expected] : cases) {
        controller.setLayout(layout);
        EXPECT_EQ(controller.panelAppearance(), expected);
    }
}

TEST_F(DesktopMusicControllerTest, TheMainProgramStartsTheHelperOnlyWhenTheSwitchTurnsOn)
{
    auto& controller = installed(false);
    EXPECT_EQ(store.read<bool>(Key::enabled), false); // seeded by the migration
    EXPECT_EQ(workspace.helperOpenings(), 0);

    controller.setEnabled(true);
    EXPECT_EQ(workspace.helperOpenings(), 1);
    EXPECT_TRUE(controller.launchPending());
    // Off and on again while the opening is under way starts no second one.
    controller.setEnabled(false);
    controller.setEnabled(true);
    EXPECT_EQ(workspace.helperOpenings(), 1);
    workspace.finishOpening();
    EXPECT_FALSE(controller.launchPending());
    EXPECT_EQ(recordedBuild(), QStringLiteral("42"));

    // Already on: a reload that finds it on again starts nothing; nor does a running helper of this build.
    writeFromOtherProgram(true, Key::enabled);
    // The simulated helper runs on through the switch-off because nothing here ends it, and the
    // recorded build matches, so switching on finds it and opens nothing.
    controller.setEnabled(false);
    controller.setEnabled(true);
    EXPECT_EQ(workspace.helperOpenings(), 1);
    EXPECT_EQ(controller.issue(), std::nullopt);
}

TEST_F(DesktopMusicControllerTest, AHelperThatDiesIsStartedAgainUnlessItKeepsDyingAtStart)
{
    // Found running at start, of this build: followed as one that was started.
    defaults->setText(DesktopMusicController::buildSetting, QStringLiteral("42"));
    std::int64_t helper = workspace.addProcess({helperPath});
    ASSERT_TRUE(store.write(true, Key::enabled));
    auto& controller = installed(false);
    ASSERT_EQ(workspace.helperOpenings(), 0);

    // Ends the helper and tells whether the controller answered with a new opening. The
    // replacement has its own pid, so helper must be pointed at it before the next death.
    const auto dies = [&] {
        workspace.endProcess(helper);
        if (workspace.pendingOpenings() == 0)
            return false;
        workspace.finishOpening();
        helper = workspace.runningHelpers(helperPath).at(0);
        return true;
    };
    // Deaths a minute apart are always followed by a new start.
    for (int death = 1; death <= 4; ++death) {
        advance(61);
        EXPECT_TRUE(dies()) << death;
    }
    // Killed more often than that, each time after it had settled: still no start-up crash loop.
    for (int death = 1; death <= 5; ++death) {
        // Five deaths 15 seconds apart put four or more inside a minute, so the number of deaths
        // alone does not stop the restarts; how long the helper had lived matters.
        advance(15);
        EXPECT_TRUE(dies()) << death;
    }
    EXPECT_EQ(controller.issue(), std::nullopt);
    // Three in a minute ending at start-up, but not a fourth: the issue says so and nothing more is
    // started.
    for (int death = 1; death <= 3; ++death) {
        // The 61 seconds leave the earlier deaths more than a minute behind. Measured from the
        // first death here, the next come at 5 and 10 seconds and the refused one at 15, where the
        // third 5-second life in a row ends.
        advance(death == 1 ? 61 : 5);
        EXPECT_TRUE(dies()) << death;
        EXPECT_EQ(controller.issue(), std::nullopt);
    }
    advance(5);
    EXPECT_FALSE(dies());
    // 4 + 5 + 3 restarts; the helper found at start was not opened by the controller and adds
    // none.
    EXPECT_EQ(workspace.helperOpenings(), 12);
    EXPECT_EQ(controller.issue(), DesktopMusicController::openIssue);
    EXPECT_TRUE(controller.enabled());
}

TEST_F(DesktopMusicControllerTest, AHelperThatEndsWithThePlayerOffIsNotStartedAgain)
{
    auto& controller = installed(false);
    controller.setEnabled(true);
    workspace.finishOpening();
    // The helper's own hide control: it writes the switch off and ends, maybe before this program
    // has read the change.
    const auto helper = workspace.runningHelpers(helperPath).at(0);
    // Written without a reload, so the controller has not been told when the process ends. It has
    // to look at the store at that moment, or it would restart a player the user has just hidden.
    ASSERT_TRUE(store.write(false, Key::enabled));
    workspace.endProcess(helper);
    EXPECT_EQ(workspace.helperOpenings(), 1);

    // Switched on again and off from here: the helper it started ends when asked, and stays ended.
    controller.reloadPreferences();
    controller.setEnabled(true);
    workspace.finishOpening();
    controller.setEnabled(false);
    workspace.endProcess(workspace.runningHelpers(helperPath).at(0));
    EXPECT_EQ(workspace.helperOpenings(), 2);
    EXPECT_EQ(controller.issue(), std::nullopt);
}

TEST_F(DesktopMusicControllerTest, AFailedWriteKeepsTheSwitchAndSaysSo)
{
    // A store built without a path has nowhere to write, so saving the switch fails. The fixture's
    // own controller is tied to the working store and cannot show this.
    DesktopMusicStore unavailable(std::nullopt);
    DesktopMusicController controller(
        DesktopMusicController::Platform{unavailable, clock, *defaults, screens, &windows, &workspace, false});
    controller.setEnabled(true);
    EXPECT_FALSE(controller.enabled());
    EXPECT_EQ(controller.issue(), DesktopMusicController::saveIssue);
    // The switch has to be saved before a helper is opened, since a helper that finds it absent
    // ends itself.
    EXPECT_EQ(workspace.helperOpenings(), 0);
}

TEST_F(DesktopMusicControllerTest, AnOpeningThatFailsSwitchesThePlayerOff)
{
    auto& controller = installed(false);
    controller.setEnabled(true);
    // The error text makes the simulated opening fail. The controller then has to take back the
    // switch it had already stored, and the build stays unrecorded because no helper of it ran.
    workspace.finishOpening(QStringLiteral("No such file or directory"));
    EXPECT_EQ(store.read<bool>(Key::enabled), false);
    EXPECT_FALSE(controller.enabled());
    EXPECT_EQ(controller.issue(), DesktopMusicController::openIssue);
    EXPECT_EQ(recordedBuild(), std::nullopt);
}

TEST_F(DesktopMusicControllerTest, OnlyHelpersFoundByTheirPathAreReplaced)
{
    defaults->setText(DesktopMusicController::buildSetting, QStringLiteral("41"));
    const auto current = workspace.addProcess({helperPath});
    // Linux adds this suffix to a process's executable link once the file has been removed or
    // replaced, as an update does under a running helper. It must still match as the same path.
    const auto rebuilt = workspace.addProcess({helperPath + QStringLiteral(" (deleted)")});
    const auto copy = workspace.addProcess({QStringLiteral("/tmp/copy/tallowmere-live-music")});
    const auto foreign = workspace.addProcess({helperPath, false});
    // A footprint names a pid, but only processes found by their path are ever signalled.
    ASSERT_TRUE(
        store.write(PlayerFootprint{Rect::make(0, 0, 10, 10), static_cast<std::int32_t>(copy)}, Key::footprint));

    auto& controller = installed(false);
    controller.setEnabled(true);
    EXPECT_EQ(workspace.process(current).quitRequests, 1);
    EXPECT_EQ(workspace.process(rebuilt).quitRequests, 1);
    EXPECT_EQ(workspace.process(copy).quitRequests, 0);
    EXPECT_EQ(workspace.process(foreign).quitRequests, 0);
    // Both quit at once, so the first pass opens the new build; it is recorded once that started.
    EXPECT_EQ(workspace.helperOpenings(), 1);
    EXPECT_EQ(recordedBuild(), QStringLiteral("41"));
    workspace.finishOpening();
    EXPECT_EQ(recordedBuild(), QStringLiteral("42"));
}

TEST_F(DesktopMusicControllerTest, AHelperThatIgnoresTheQuitIsNotTakenForTheNewBuild)
{
    const auto stubborn = workspace.addProcess({helperPath, true, false});
    auto& controller = installed(false);
    controller.setEnabled(true); // no build recorded: another build
    EXPECT_EQ(workspace.process(stubborn).quitRequests, 1);
    // The wait for an old helper lasts five seconds: at 4.9 the launch is still pending, at 5.1 it
    // has been given up. Opening the new build beside one that still runs would leave two helpers.
    advance(4.9);
    EXPECT_TRUE(controller.launchPending());
    advance(0.2);
    EXPECT_FALSE(controller.launchPending());
    EXPECT_EQ(workspace.helperOpenings(), 0);
    EXPECT_EQ(controller.issue(), DesktopMusicController::openIssue);
    EXPECT_EQ(recordedBuild(), std::nullopt);

    // A later switch-on asks again rather than doing nothing.
    controller.setEnabled(false);
    controller.setEnabled(true);
    EXPECT_EQ(workspace.process(stubborn).quitRequests, 2);
}

TEST_F(DesktopMusicControllerTest, SwitchedOffDuringTheWaitNothingIsOpened)
{
    const auto old = workspace.addProcess({helperPath, true, false});
    auto& controller = installed(false);
    controller.setEnabled(true);
    advance(1);
    controller.setEnabled(false);
    workspace.addProcess({}); // keeps pids apart
    // One second before the switch-off and five after it go past the end of the five-second wait,
    // so an opening left scheduled would show here.
    advance(5);
    EXPECT_FALSE(controller.launchPending());
    EXPECT_EQ(workspace.helperOpenings(), 0);
    EXPECT_FALSE(workspace.hasEnded(old));
}

TEST_F(DesktopMusicControllerTest, TheHelperEndsWhenTheSwitchIsAbsentOrOff)
{
    // The helper does not seed the switch, so an absent key reads as off and it asks to end at
    // once. The fixture merely counts that request, which lets the same controller be switched on
    // below.
    auto& controller = installed(true);
    EXPECT_EQ(terminations, 1);
    EXPECT_EQ(controller.panel(), nullptr);

    writeFromOtherProgram(true, Key::enabled);
    ASSERT_TRUE(controller.panel());
    EXPECT_EQ(terminations, 1);
    const auto traits = windows.traits(*controller.panel());
    EXPECT_EQ(traits.level, platform::windows::Level::below);
    EXPECT_TRUE(traits.allDesktops && traits.skipsTaskbar && traits.skipsPager && traits.nonActivating);
    EXPECT_EQ(controller.panel()->windowTitle(), QStringLiteral("Desktop Music"));

    writeFromOtherProgram(false, Key::enabled);
    EXPECT_EQ(controller.panel(), nullptr);
    EXPECT_FALSE(controller.isVisible());
    EXPECT_EQ(terminations, 2);
}

TEST_F(DesktopMusicControllerTest, TheHelperShowsAtTheDefaultSpotAndReportsItsFootprint)
{
    ASSERT_TRUE(store.write(true, Key::enabled));
    auto& controller = installed(true);
    ASSERT_TRUE(controller.panel());
    // Centred, 24 points above the bottom of the visible frame.
    EXPECT_EQ(windowFrame(), Rect::make(548, 24, 344, 170));
    // The left edge is (1440 − 344) / 2 = 548, and y counts upwards from the bottom of the screen.
    // 4242 is the pid the fixture gives the controller, so the footprint names its owner.
    EXPECT_EQ(store.read<PlayerFootprint>(Key::footprint), (PlayerFootprint{Rect::make(548, 24, 344, 170), 4242}));
    EXPECT_EQ(controller.frameOnDesk(desk()), Rect::make(548, 24, 344, 170));
}

TEST_F(DesktopMusicControllerTest, WithoutACompositorTheWindowIsCutToThePlayersRoundedBody)
{
    ASSERT_TRUE(store.write(true, Key::enabled));
    auto& controller = installed(true);
    const QWidget& window = *controller.panel();
    EXPECT_TRUE(window.mask().isEmpty()) << "a compositor shows the clear corners as clear";

    windows.setCompositing(false);
    // Measures the area the mask leaves out, after checking that the mask still reaches the
    // window's four edges; a mask left from an earlier size would fail there.
    const auto cut = [&] {
        EXPECT_EQ(window.mask().boundingRect(), QRect(QPoint(), window.size()));
        return double(test::cutArea(window.mask(), window.size()));
    };
    const double mini = cut();
    EXPECT_GT(mini, 4 * 28 * 28 * (1 - M_PI / 4)) << "continuous corners leave out more than circular ones";
    // The corners grow with the square of the radius: Studio's 22 against Mini's and Sleeve's 28,
    // all times the scale.
    const struct {
        DesktopMusicLayout layout;
        double scale;
        // Expected area relative to Mini at scale 1: Studio gives 484 / 784, about 0.62, and at
        // 1.2 that times 1.44, about 0.89.
        double ratio;
    } cases[]{{DesktopMusicLayout::sleeve, 1, 1}, {DesktopMusicLayout::horizontal, 1, 22.0 * 22 / (28 * 28)},
        {DesktopMusicLayout::horizontal, 1.2, 1.2 * 1.2 * 22 * 22 / (28 * 28)},
        {DesktopMusicLayout::vertical, 0.8, 0.64}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.layout)) + " at " + std::to_string(c.scale));
        controller.setLayout(c.layout);
        controller.setScale(c.scale);
        EXPECT_NEAR(cut() / mini, c.ratio, c.ratio * 0.1);
    }

    windows.setCompositing(true);
    EXPECT_TRUE(window.mask().isEmpty());
}

TEST_F(DesktopMusicControllerTest, EachPlacementIsCarriedOutOnce)
{
    const QUuid seen = QUuid::createUuid();
    ASSERT_TRUE(store.write(PlayerPlacement{seen, QStringLiteral("{10, 10}")}, Key::placement));
    ASSERT_TRUE(store.write(QStringLiteral("{700, 500}"), Key::position));
    ASSERT_TRUE(store.write(true, Key::enabled));
    auto& controller = installed(true);
    // A request found at start is taken as seen; the stored position counts.
    EXPECT_EQ(windowFrame().origin, (Point{700, 500}));

    writeFromOtherProgram(PlayerPlacement{QUuid::createUuid(), QStringLiteral("{100, 200}")}, Key::placement);
    EXPECT_EQ(windowFrame().origin, (Point{100, 200}));
    controller.panel()->move(controller.panel()->pos() + QPoint(30, 0)); // the user drags it
    // The reload finds the same placement in the store again. Its id has been dealt with, so the
    // dragged window stays at 130; without that check a changed setting would throw it back to
    // 100.
    controller.reloadPreferences();
    EXPECT_EQ(windowFrame().origin, (Point{130, 200}));

    // No origin, or one whose player centre lies on no screen: the default spot. Text without
    // numbers is the point (0, 0), which is on the screen.
    const std::vector<std::pair<std::optional<QString>, Point>> origins{{std::nullopt, {548, 24}},
        {QStringLiteral("{5000, 5000}"), {548, 24}}, {QStringLiteral("nowhere"), {0, 0}},
        {QStringLiteral("{-100, 40}"), {0, 40}}};
    // From {-100, 40} the centre of the 344 by 170 player is at (72, 125), on the screen, so it is
    // pulled in to x 0 and keeps y 40. {5000, 5000} has its centre off the screen and falls back
    // instead.
    for (const auto& [origin, expected] : origins) {
        controller.panel()->move(300, 300);
        writeFromOtherProgram(PlayerPlacement{QUuid::createUuid(), origin}, Key::placement);
        EXPECT_EQ(windowFrame().origin, expected) << origin.value_or(QStringLiteral("none")).toStdString();
    }
}

TEST_F(DesktopMusicControllerTest, RescaleAndRelayoutKeepTheTopLeftCorner)
{
    ASSERT_TRUE(store.write(QStringLiteral("{200, 300}"), Key::position));
    ASSERT_TRUE(store.write(true, Key::enabled));
    auto& controller = installed(true);
    ASSERT_EQ(windowFrame(), Rect::make(200, 300, 344, 170));

    // y is the bottom edge, so a taller window needs a lower origin: the top is at 300 + 170 =
    // 470, and a height of 204 at 1.2 gives 470 − 204 = 266.
    writeFromOtherProgram(1.2, Key::scale);
    EXPECT_EQ(windowFrame().origin, (Point{200, 266}));
    EXPECT_EQ(store.read<QString>(Key::position), QStringLiteral("{200, 266}"));

    controller.setLayout(DesktopMusicLayout::sleeve);
    EXPECT_EQ(windowFrame().size, (Size{384, 463})); // 320 by 386 at 1.2, in whole pixels
    EXPECT_NEAR(windowFrame().maxY(), 470, 1);
    EXPECT_EQ(windowFrame().minX(), 200);
    EXPECT_EQ(store.read<QString>(Key::position), QString::fromStdString(json::pointText(windowFrame().origin)));
}

TEST_F(DesktopMusicControllerTest, DetachDropsThePlayerCentredAndSwitchesItOn)
{
    auto& controller = installed(false);
    EXPECT_FALSE(controller.detach({5000, 5000}));
    EXPECT_EQ(store.read<QString>(Key::position), std::nullopt);
    EXPECT_EQ(store.read<PlayerPlacement>(Key::placement), std::nullopt);

    // 344 by 170 at (100, 100) is pinned to the left edge.
    EXPECT_TRUE(controller.detach({100, 100}));
    // Centring gives (100 − 172, 100 − 85) = (−72, 15), and x is then raised to 0.
    EXPECT_EQ(store.read<QString>(Key::position), QStringLiteral("{0, 15}"));
    const auto placement = store.read<PlayerPlacement>(Key::placement);
    ASSERT_TRUE(placement);
    // The position serves a helper that starts later, the placement one that already runs, so both
    // carry the same point.
    EXPECT_EQ(placement->origin, QStringLiteral("{0, 15}"));
    EXPECT_TRUE(controller.enabled());
    EXPECT_EQ(workspace.helperOpenings(), 1);
}

TEST_F(DesktopMusicControllerTest, TheMainProgramsRequestsKeepThePlayerOnTheScreen)
{
    auto& controller = installed(false);
    controller.placeOnDesk({1400, -50}, desk());
    EXPECT_EQ(store.read<QString>(Key::position), QStringLiteral("{1096, 0}"));
    EXPECT_EQ(store.read<PlayerPlacement>(Key::placement)->origin, QStringLiteral("{1096, 0}"));
    EXPECT_EQ(controller.frameOnDesk(desk()), Rect::make(1096, 0, 344, 170));

    // Off, a footprint left from an earlier run is not looked at.
    ASSERT_TRUE(store.write(PlayerFootprint{Rect::make(1, 2, 3, 4), 7}, Key::footprint));
    EXPECT_EQ(controller.frameOnDesk(desk()), Rect::make(1096, 0, 344, 170));
    writeFromOtherProgram(true, Key::enabled);
    // With the switch on, the footprint wins over the stored position, because it tells where the
    // helper's window really is.
    EXPECT_EQ(controller.frameOnDesk(desk()), Rect::make(1, 2, 3, 4));

    // Without a position the key is removed, but a placement is still written: its missing origin
    // sends a running helper back to the default spot.
    controller.restoreScenePosition(std::nullopt);
    EXPECT_EQ(store.read<QString>(Key::position), std::nullopt);
    EXPECT_EQ(store.read<PlayerPlacement>(Key::placement)->origin, std::nullopt);
}

TEST_F(DesktopMusicControllerTest, TheMusicRefreshLoopFollowsTheWindowBeingSeen)
{
    ASSERT_TRUE(store.write(true, Key::enabled));
    auto& controller = installed(true);
    settle();
    ASSERT_TRUE(controller.isVisible());
    // Taken as a baseline because other work may be waiting on the same clock; the checks below
    // look for the one refresh entry that goes when the window is hidden and comes back with it.
    const auto running = clock.pendingCount();
    advance(DesktopMusicController::refreshInterval);
    EXPECT_EQ(clock.pendingCount(), running); // one refresh re-armed

    controller.panel()->showMinimized();
    settle();
    EXPECT_FALSE(controller.isVisible());
    EXPECT_EQ(clock.pendingCount(), running - 1);

    controller.panel()->showNormal();
    settle();
    EXPECT_TRUE(controller.isVisible());
    EXPECT_EQ(clock.pendingCount(), running);

    // What the windows area reports decides, a covered window included.
    windows.setSeen(*controller.panel(), false);
    EXPECT_FALSE(controller.isVisible());
    windows.setSeen(*controller.panel(), std::nullopt);
    EXPECT_TRUE(controller.isVisible());
}
