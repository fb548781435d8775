#include "tests/shell/app/ShellFixture.h"

namespace vesk::test {
namespace {

class AutomaticDashboard : public ShellFixture {};

TEST_F(AutomaticDashboard, AnOrdinaryLaunchOpensItOnceAfterThreeTenthsOfASecond)
{
    launch();
    // The activation notice requests it too; the later request replaces the earlier.
    advance(0.2);
    lifecycle->applicationDidBecomeActive();
    advance(VeskLifecycle::automaticDashboardDelay - 0.01);
    EXPECT_EQ(window(), nullptr);
    advance(0.01);
    ASSERT_TRUE(dashboardShown());
    EXPECT_TRUE(lifecycle->openedDashboard());
    EXPECT_FALSE(lifecycle->automaticDashboardPending());
    EXPECT_EQ(window()->objectName(), QStringLiteral("dashboard"));
}

TEST_F(AutomaticDashboard, AnInactiveLaunchWaitsForTheProgramToComeToTheFront)
{
    active = false;
    launch();
    advance(1);
    EXPECT_EQ(window(), nullptr);
    active = true;
    lifecycle->applicationDidBecomeActive();
    advance(VeskLifecycle::automaticDashboardDelay);
    EXPECT_TRUE(dashboardShown());
}

TEST_F(AutomaticDashboard, AnIntentHoldsItOff)
{
    launch();
    // The intent that caused the launch begins before the delay is over: nothing opens.
    advance(0.1);
    widgetExecution.begin();
    EXPECT_EQ(lifecycle->backgroundWidgetActions(), 1);
    EXPECT_FALSE(lifecycle->automaticDashboardPending());
    // Requests while it runs are dropped, not deferred.
    EXPECT_FALSE(lifecycle->applicationShouldHandleReopen(false));
    lifecycle->applicationDidBecomeActive();
    EXPECT_FALSE(lifecycle->automaticDashboardPending());
    widgetExecution.end();
    advance(1);
    EXPECT_EQ(window(), nullptr);

    // A request that is pending when an intent ends is dropped as well.
    lifecycle->requestAutomaticDashboard();
    widgetExecution.begin();
    widgetExecution.end();
    widgetExecution.end(); // an unmatched end keeps the count at 0
    EXPECT_EQ(lifecycle->backgroundWidgetActions(), 0);
    advance(1);
    EXPECT_EQ(window(), nullptr);

    // A deep link opens the dashboard also while an intent runs.
    widgetExecution.begin();
    lifecycle->open({link(Module::power)});
    EXPECT_TRUE(dashboardShown());
}

TEST_F(AutomaticDashboard, AfterTheFirstPresentationOnlyAReopenBringsItBack)
{
    launch();
    advance(VeskLifecycle::automaticDashboardDelay);
    ASSERT_TRUE(dashboardShown());
    window()->close();
    settle();
    EXPECT_FALSE(window()->isVisible());

    lifecycle->applicationDidBecomeActive();
    lifecycle->prepareInterface();
    EXPECT_FALSE(lifecycle->automaticDashboardPending());

    auto* built = window();
    lifecycle->applicationShouldHandleReopen(true);
    advance(VeskLifecycle::automaticDashboardDelay);
    EXPECT_TRUE(dashboardShown());
    EXPECT_EQ(window(), built); // the same window comes back
}

TEST_F(AutomaticDashboard, APresentationSwallowsAPendingRequest)
{
    launch();
    ASSERT_TRUE(lifecycle->automaticDashboardPending());
    panel->open(Module::storage);
    EXPECT_TRUE(dashboardShown());
    EXPECT_FALSE(lifecycle->automaticDashboardPending());
    EXPECT_EQ(model->module(), Module::storage);
}

} // namespace
} // namespace vesk::test
