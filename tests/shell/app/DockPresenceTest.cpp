/*
 * Checks when the program has a taskbar entry, read from the lifecycle's activation policy and
 * from the skip-taskbar trait last set on the dashboard window. A shown or minimised dashboard or
 * visible settings give an entry; the keep-in-Dock setting holds it after the dashboard has been
 * presented. Opening and closing the dashboard settle queued work before anything is checked. The
 * last test uses the same steps to follow monitoring, which needs both an open dashboard and a
 * program in front.
 */
#include "tests/shell/app/ShellFixture.h"

namespace vesk::test {
namespace {

using Policy = VeskLifecycle::ActivationPolicy;

class DockPresence : public ShellFixture {
protected:
    void present()
    {
        lifecycle->presentDashboard();
        settle();
    }
    // Needs an earlier present(), since window() is null until the dashboard has been built.
    void closeDashboard()
    {
        window()->close();
        settle();
    }
    // Whether the dashboard window was last asked to skip the taskbar.
    bool dashboardSkipsTaskbar() const { return windows.traits(*window()).skipsTaskbar; }
};

TEST_F(DockPresence, ATaskbarEntryWhileTheDashboardOrTheSettingsAreShownOrKeepInDockApplies)
{
    struct Case {
        const char* name;
        bool presented;
        bool closed;
        bool minimized;
        bool settings;
        bool keepInDock;
        Policy expected;
    };
    // The second and the last keep-in-Dock rows differ only in whether the dashboard was ever
    // presented: the setting retains an entry but does not create one.
    const std::vector<Case> cases{
        {"dashboard shown", true, false, false, false, false, Policy::regular},
        {"dashboard minimised", true, false, true, false, false, Policy::regular},
        {"dashboard closed", true, true, false, false, false, Policy::accessory},
        {"dashboard closed, keep in Dock", true, true, false, false, true, Policy::regular},
        {"settings shown", false, false, false, true, false, Policy::regular},
        {"dashboard closed, settings shown", true, true, false, true, false, Policy::regular},
        {"never presented, keep in Dock", false, false, false, false, true, Policy::accessory},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lifecycle.reset();
        lifecycle = std::make_unique<VeskLifecycle>(VeskLifecycle::Platform{clock, executor, *defaults, screens,
                                                        windows, [] { return true; }, [] { return true; }},
            VeskLifecycle::Services{
                powerWatcher, launcher, notchControls, downloads, headphones, updater, widgetExecution});
        // Written in every case, false included, because the defaults are shared and would carry a
        // true over into the next row.
        defaults->setBoolean(VeskLifecycle::keepInDockKey, c.keepInDock);
        // Launched as a login run, so the dashboard appears only where the case presents it.
        launch(true);
        if (c.presented)
            present();
        if (c.minimized)
            window()->showMinimized();
        if (c.closed)
            closeDashboard();
        if (c.settings)
            lifecycle->setSettingsVisible(true);
        lifecycle->refreshDockPresence();
        settle();
        EXPECT_EQ(lifecycle->activationPolicy(), c.expected);
        // Cases that never present the dashboard have no window whose trait could be read.
        if (window()) {
            EXPECT_EQ(dashboardSkipsTaskbar(), c.expected == Policy::accessory);
        }
    }
}

TEST_F(DockPresence, TheEntryFollowsTheWindowsAsTheyComeAndGo)
{
    launch(true);
    EXPECT_EQ(lifecycle->activationPolicy(), Policy::accessory);
    present();
    EXPECT_EQ(lifecycle->activationPolicy(), Policy::regular);
    EXPECT_FALSE(dashboardSkipsTaskbar());

    // Closing removes the entry once the window has gone.
    closeDashboard();
    EXPECT_EQ(lifecycle->activationPolicy(), Policy::accessory);
    EXPECT_TRUE(dashboardSkipsTaskbar());

    // The settings window brings it back while it is shown, unless keep-in-Dock holds it.
    lifecycle->setSettingsVisible(true);
    EXPECT_EQ(lifecycle->activationPolicy(), Policy::regular);
    // No settle is needed here: the policy changes within the call, whereas closing the dashboard
    // takes effect through queued work.
    lifecycle->setSettingsVisible(false);
    EXPECT_EQ(lifecycle->activationPolicy(), Policy::accessory);
    defaults->setBoolean(VeskLifecycle::keepInDockKey, true);
    lifecycle->refreshDockPresence();
    EXPECT_EQ(lifecycle->activationPolicy(), Policy::regular);
}

TEST_F(DockPresence, KeptInTheTaskbarAClosedDashboardWaitsInItsEntry)
{
    launch(true);
    present();
    // Set without a refresh, and while the window is open. The close that follows must read the
    // setting itself to choose between iconifying and hiding.
    defaults->setBoolean(VeskLifecycle::keepInDockKey, true);
    closeDashboard();
    EXPECT_TRUE(window()->isMinimized()) << "closing iconifies it";
    EXPECT_EQ(lifecycle->activationPolicy(), Policy::regular);
    EXPECT_FALSE(dashboardSkipsTaskbar());
    present();
    EXPECT_FALSE(window()->isMinimized()) << "its entry brings it back";
    EXPECT_TRUE(dashboardShown());

    defaults->setBoolean(VeskLifecycle::keepInDockKey, false);
    closeDashboard();
    EXPECT_FALSE(window()->isVisible());
    // A hidden window and an iconified one are told apart here: with the setting off, closing must
    // not leave the dashboard minimised.
    EXPECT_FALSE(window()->isMinimized());
    EXPECT_EQ(lifecycle->activationPolicy(), Policy::accessory);
}

TEST_F(DockPresence, TheDashboardIsActiveOnlyWhileTheProgramIsInFront)
{
    launch();
    present();
    EXPECT_TRUE(model->monitoring());
    lifecycle->applicationDidResignActive();
    settle();
    EXPECT_FALSE(model->monitoring());
    lifecycle->applicationDidBecomeActive();
    settle();
    EXPECT_TRUE(model->monitoring());
    // The program is in front again, so it is the closing alone that stops the monitoring.
    closeDashboard();
    EXPECT_FALSE(model->monitoring());
}

} // namespace
} // namespace vesk::test
