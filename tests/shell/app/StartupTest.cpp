/*
 * Checks how the shell starts: what is bound once launching finishes, what is left out when the
 * player or the panel is gone, how notices become glances in the notch, and how a login launch
 * differs from an ordinary one. A test hands the objects to the lifecycle, lets the launch run and
 * settles before it looks, so that queued work is done by then. Glance lifetimes and the
 * dashboard's delay are tested by advancing the fixture's time instead of waiting.
 */
#include "tests/shell/app/ShellFixture.h"

#include "app/bar/DesktopBarController.h"
#include "app/desk/DeskSceneLibrary.h"
#include "app/storage/StorageHistoryController.h"

#include "platform/updates/UpdateItem.h"

#include <QDir>
#include <QSystemTrayIcon>

namespace vesk::test {
namespace {

using Glance = QuickPanelController::Glance;

class Startup : public ShellFixture {
protected:
    // Whether each step of the wiring has happened.
    std::vector<bool> wiring() const
    {
        // The position of an entry matters, because the launch test compares whole vectors taken
        // midway. A new step needs its entry at its place in the launch order, the count of 12
        // raised and both rows of `inOrder` extended. Player and panel are dereferenced here, so a
        // test that has reset either of them cannot call this.
        return {audio.listenerCount() > 0, powerWatcher.started(), launcher.panel() == panel.get(),
            player->model() == model.get(), panel->desktopMusic() == player.get(),
            panel->deskScenes().player() == player.get(), model->storageHistory().started(),
            panel->desktopBar().model() == model.get(), panel->installed(), notchControls.panel() == panel.get(),
            downloads.watching(), headphones.watching()};
    }
};

TEST_F(Startup, NothingIsWiredBeforeLaunchingFinishesThenEveryStepOnce)
{
    ASSERT_TRUE(QDir().mkpath(DownloadWatcher::folder().value_or(QString())));
    addOutput(QStringLiteral("Speakers"));

    // Configuring hands the objects over without binding them; the settle gives queued work its
    // chance to run before the vector is expected to be all false.
    lifecycle->configure(*model, *panel, player.get());
    settle();
    EXPECT_EQ(wiring(), std::vector<bool>(12, false));
    EXPECT_FALSE(lifecycle->launched());

    // Seen from inside two steps: the player's install (5) and the notch panel's (10).
    ASSERT_TRUE(store.write(true, DesktopMusicStore::Key::enabled));
    // Each handler runs inside the emit, so a row shows how far the launch had got at that moment.
    // The stored setting has to be on before the launch, or the player's install would have no
    // change to announce. A second emit of either signal would add a row and fail the comparison.
    std::vector<std::vector<bool>> seen;
    QObject::connect(player.get(), &DesktopMusicController::enabledChanged, [&] { seen.push_back(wiring()); });
    QObject::connect(&panel->placement(), &NotchPlacement::modeChanged, [&] { seen.push_back(wiring()); });
    lifecycle->applicationDidFinishLaunching();
    settle();
    EXPECT_TRUE(lifecycle->launched());
    EXPECT_EQ(wiring(), std::vector<bool>(12, true));
    // In the first row entries 0 to 3 are true: the player has its model, but the panel does not
    // have the player yet. In the second, entries 0 to 8 are true: the panel already counts as
    // installed while its mode changes, and the notch controls and both watchers are still to
    // come.
    const std::vector<std::vector<bool>> inOrder{
        {true, true, true, true, false, false, false, false, false, false, false, false},
        {true, true, true, true, true, true, true, true, true, false, false, false},
    };
    EXPECT_EQ(seen, inOrder);
    // Kept as a number because wiring() merely asks for more than zero listeners, so a doubled
    // registration would not show there.
    const auto listeners = audio.listenerCount();

    // The scene built again after launch repeats the wiring; each installer keeps its first binding.
    auto* statusItem = panel->commands().statusItem();
    lifecycle->configure(*model, *panel, player.get());
    lifecycle->prepareInterface();
    settle();
    EXPECT_EQ(wiring(), std::vector<bool>(12, true));
    EXPECT_EQ(audio.listenerCount(), listeners);
    EXPECT_EQ(panel->commands().statusItem(), statusItem);
    EXPECT_EQ(panel->findChildren<QSystemTrayIcon*>().size(), 1);
}

TEST_F(Startup, WithoutThePlayerOnlyItsStepsAreSkipped)
{
    player.reset();
    launch();
    EXPECT_EQ(panel->desktopMusic(), nullptr);
    EXPECT_EQ(panel->deskScenes().model(), nullptr);
    EXPECT_TRUE(panel->installed());
    EXPECT_TRUE(powerWatcher.started());
    // No dashboard can be presented without the player.
    advance(1);
    EXPECT_FALSE(lifecycle->openedDashboard());
    EXPECT_EQ(window(), nullptr);
}

TEST_F(Startup, WithoutTheModelOrThePanelNothingIsWired)
{
    lifecycle->configure(*model, *panel, player.get());
    // The lifecycle was given this panel by reference, so it has to notice that the panel is gone
    // before it launches.
    panel.reset();
    lifecycle->applicationDidFinishLaunching();
    settle();
    // Checked one by one, since wiring() would dereference the destroyed panel.
    EXPECT_FALSE(powerWatcher.started());
    EXPECT_EQ(player->model(), nullptr);
    EXPECT_FALSE(lifecycle->automaticDashboardPending());
}

TEST_F(Startup, NoticesOfTheWatchersAndTheUpdaterReachTheNotchAsGlances)
{
    launch();
    ASSERT_TRUE(panel->glances().canShowGlance());

    const NotchActivity low{QStringLiteral("battery.25percent"), QStringLiteral("Low battery"),
        QStringLiteral("9% left · plug in soon"), NotchActivity::Gauge::battery(9, false),
        NotchActivity::Tone::critical};
    emit powerWatcher.noticed(low);
    EXPECT_EQ(panel->glances().glance(), Glance::makeActivity(low));
    // The two advances add up to activityDuration: just short of it the glance still stands, and
    // on reaching it the glance is gone.
    advance(NotchGlances::activityDuration - 0.01);
    EXPECT_TRUE(panel->glances().glance());
    advance(0.01);
    EXPECT_FALSE(panel->glances().glance());

    emit downloads.finished(QStringLiteral("report.pdf"));
    EXPECT_EQ(panel->glances().glance(),
        Glance::makeActivity(NotchActivity{QStringLiteral("arrow.down.circle.fill"), QStringLiteral("report.pdf"),
            QStringLiteral("Downloaded"), NotchActivity::Gauge::none(), NotchActivity::Tone::signal}));

    const NotchActivity headset{QStringLiteral("headphones"), QStringLiteral("Headset"), QStringLiteral("Connected"),
        NotchActivity::Gauge::ring(80), NotchActivity::Tone::good};
    // No time has passed since the download's glance, so this also shows a newer notice replacing
    // the one on show.
    emit headphones.noticed(headset);
    EXPECT_EQ(panel->glances().glance()->activity(), headset);

    // An update found in the background.
    advance(NotchGlances::activityDuration);
    updater.willHandleShowingUpdate(false, platform::updates::UpdateItem{QStringLiteral("1.4.0"), {}, {}, {}},
        platform::updates::UpdateStage::available);
    // Too long for the row beside the notch, so it drops into the island whole.
    EXPECT_EQ(panel->glances().glance(),
        Glance::notice(QStringLiteral("arrow.down.app.fill"), QStringLiteral("Tallowmere 1.4.0 is ready"), true));
    advance(NotchGlances::noticeDuration);
    EXPECT_FALSE(panel->glances().glance());

    // Gone the panel, the callbacks do nothing.
    panel.reset();
    emit powerWatcher.noticed(low);
    emit downloads.finished(QStringLiteral("file.zip"));
    emit headphones.noticed(headset);
}

TEST_F(Startup, NoticesWaitForAGlanceToBePossible)
{
    launch();
    // Two separate obstacles are tried in turn: first glances switched off, then glances allowed
    // but the panel held open.
    panel->glances().setShowsGlances(false);
    emit downloads.finished(QStringLiteral("report.pdf"));
    EXPECT_FALSE(panel->glances().glance());
    panel->glances().setShowsGlances(true);
    panel->showForDashboardScreen(); // pinned open: no glances either
    emit downloads.finished(QStringLiteral("report.pdf"));
    EXPECT_FALSE(panel->glances().glance());
}

TEST_F(Startup, ALoginLaunchStaysInTheTrayAndOpensNothingByItself)
{
    launch(true);
    EXPECT_TRUE(lifecycle->launchedAtLogin());
    EXPECT_EQ(lifecycle->activationPolicy(), VeskLifecycle::ActivationPolicy::accessory);
    EXPECT_FALSE(lifecycle->automaticDashboardPending());
    // Neither becoming active nor the time after it may bring up a window on a login launch.
    lifecycle->applicationDidBecomeActive();
    advance(1);
    EXPECT_EQ(window(), nullptr);
    EXPECT_TRUE(panel->installed());

    // Starting the program again still opens the dashboard.
    EXPECT_FALSE(lifecycle->applicationShouldHandleReopen(false));
    // The dashboard is looked for after the delay, and with it the policy has gone from accessory
    // to regular.
    advance(VeskLifecycle::automaticDashboardDelay);
    EXPECT_TRUE(dashboardShown());
    EXPECT_EQ(lifecycle->activationPolicy(), VeskLifecycle::ActivationPolicy::regular);
}

} // namespace
} // namespace vesk::test
