/*
 * Runs the complete app on simulated backends and checks what a launch produces: the long-lived
 * objects, the dashboard, the settings window and the look their views take on. Most tests call
 * launch, let the queued work settle, and only then act, because the launch is not finished when
 * the call returns. The dashboard of a launch without links needs a further advance of the clock
 * by the automatic delay.
 */
#include "tests/shell/app/AppFixture.h"

#include "app/settings/VeskSettings.h"
#include "app/shell/VeskApp.h"
#include "shared/design/ViewEnvironment.h"

#include <QMenuBar>

namespace vesk::test {
namespace {

class App : public AppFixture {};

TEST_F(App, TheThreeObjectsAreMadeOnceAndTheLaunchWiresThemAndOpensTheDashboard)
{
    app->launch({});
    EXPECT_EQ(made, 3);
    // The launch finishes in queued work, so the lifecycle reports it only after settle().
    EXPECT_FALSE(app->lifecycle().launched());
    settle();
    EXPECT_TRUE(app->lifecycle().launched());
    EXPECT_TRUE(app->quickPanel().installed());

    // Building the scene again makes nothing new.
    app->buildScene();
    EXPECT_EQ(made, 3);

    advance(VeskLifecycle::automaticDashboardDelay);
    auto* window = app->lifecycle().dashboardWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(qobject_cast<QMenuBar*>(window->menuWidget()), nullptr);
    std::vector<QString> menus;
    for (auto* action : window->menuWidget()->actions())
        menus.push_back(action->text());
    EXPECT_EQ(menus.size(), 4u);
}

TEST_F(App, LinksGivenAtStartOpenTheirModule)
{
    app->launch({QUrl(QStringLiteral("telvar-vesk://open/calendar"))});
    settle();
    EXPECT_EQ(app->model().module(), Module::calendar);
    ASSERT_NE(app->lifecycle().dashboardWindow(), nullptr);
    EXPECT_TRUE(app->lifecycle().dashboardWindow()->isVisible());
}

TEST_F(App, TheSettingsWindowReportsItselfAndFollowsTheAppearance)
{
    app->launch({});
    settle();
    auto& settings = app->settings();
    app->showSettings();
    EXPECT_TRUE(app->lifecycle().settingsVisible());
    EXPECT_EQ(app->lifecycle().activationPolicy(), VeskLifecycle::ActivationPolicy::regular);

    // Looks the environment up afresh on every call. An empty result means that no scheme is
    // forced and the desktop's is followed, which is what the system appearance must restore after
    // dark and light.
    auto scheme = [&] {
        const auto* environment = ViewEnvironment::find(&settings);
        return environment ? environment->explicitScheme() : std::nullopt;
    };
    EXPECT_EQ(scheme(), std::nullopt);
    app->model().setAppearance(VeskAppearance::dark);
    EXPECT_EQ(scheme(), ColorScheme::dark);
    app->model().setAppearance(VeskAppearance::light);
    EXPECT_EQ(scheme(), ColorScheme::light);
    app->model().setAppearance(VeskAppearance::system);
    EXPECT_EQ(scheme(), std::nullopt);

    settings.close();
    EXPECT_FALSE(app->lifecycle().settingsVisible());
    // The dashboard was shown once; keep-in-Dock keeps the entry.
    settings.setKeepInDock(true);
    // Set through the window but read back from the defaults under the lifecycle's key, which
    // shows that both use the same stored value.
    EXPECT_EQ(defaults->boolean(VeskLifecycle::keepInDockKey), true);
}

// The settings window opens in the middle of the screen the pointer is on, wherever the primary is.
TEST_F(App, TheSettingsWindowOpensCentredOnTheScreenUnderThePointer)
{
    auto primary = platform::screens::SimulatedScreens::builtInDisplay();
    primary.frame = Rect::make(0, 0, 1440, 900);
    primary.visibleFrame = Rect::make(0, 0, 1440, 875);
    // The second screen lies to the right of the primary, covering x from 1440 to 3360, so the
    // point (2000, 500) is on it. Its visible frame starts at y 40, so its middle is (2400, 560)
    // and not the middle of the full frame.
    auto second = primary;
    second.id = QStringLiteral("second");
    second.displayNumber = 2;
    second.builtIn = false;
    second.frame = Rect::make(1440, 0, 1920, 1080);
    second.visibleFrame = Rect::make(1440, 40, 1920, 1040);
    screens.setDisplays({primary, second});
    app->launch({});
    settle();

    // The second screen comes first, so the same window must then move back to the primary.
    for (const auto& [at, screen] : {std::pair{Point{2000, 500}, second}, std::pair{Point{100, 100}, primary}}) {
        SCOPED_TRACE(screen.id.toStdString());
        pointer.setLocation(at);
        app->showSettings();
        // Qt's geometry counts y downwards from the top; it is converted to the y-up points in
        // which the screen frames are given.
        const Rect frame = screens.space().fromQt(QRectF(app->settings().geometry()));
        EXPECT_TRUE(screen.visibleFrame.contains(Point{frame.minX(), frame.minY()}));
        // The tolerance covers whole-pixel placement: on the primary the middle is at y 437.5, and
        // a height of 682 would put the edge at 96.5.
        EXPECT_NEAR(frame.midX(), screen.visibleFrame.midX(), 1);
        EXPECT_NEAR(frame.midY(), screen.visibleFrame.midY(), 1);
        EXPECT_EQ(app->settings().size(), QSize(500, 682));
        app->settings().close();
    }
}

// Its height is the smaller of 682 and the visible height of the screen it opens on less 100.
TEST_F(App, TheSettingsWindowIsSizedForTheScreenItOpensOn)
{
    // Worked through: 700 - 100 gives 600, and 900 - 100 gives 800, which is capped at 682. 80 -
    // 100 would be negative, so the height stops at a floor of 360. With no display at all the
    // full 682 is used.
    const struct {
        std::optional<double> visible;
        int height;
    } cases[] = {{700, 600}, {900, 682}, {80, 360}, {std::nullopt, 682}};
    app->launch({});
    settle();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.visible.value_or(-1));
        if (c.visible) {
            auto display = platform::screens::SimulatedScreens::builtInDisplay();
            display.frame = Rect::make(0, 0, 1440, *c.visible + 25);
            display.visibleFrame = Rect::make(0, 0, 1440, *c.visible);
            screens.setDisplays({display});
        } else {
            screens.setDisplays({});
        }
        // This point lies inside the visible frame of every display in the table, even the one
        // only 80 points high.
        pointer.setLocation(Point{100, 50});
        app->showSettings();
        EXPECT_EQ(app->settings().size(), QSize(500, c.height));
        app->settings().close();
    }
}

TEST_F(App, TheDashboardsViewsFollowTheFinishTheAppearanceAndTheDesktop)
{
    app->launch({});
    settle();
    advance(VeskLifecycle::automaticDashboardDelay);
    auto* window = app->lifecycle().dashboardWindow();
    ASSERT_NE(window, nullptr);
    const auto* environment = ViewEnvironment::find(window->centralWidget());
    ASSERT_NE(environment, nullptr) << "the dashboard's views have no environment to draw with";

    // Changed after the window was built, so the views must follow the desktop live and not just
    // copy it once.
    desktop.setColorScheme(ColorScheme::dark);
    desktop.setReduceMotion(true);
    EXPECT_EQ(ViewEnvironment::of(window->centralWidget()).scheme, ColorScheme::dark);
    EXPECT_TRUE(ViewEnvironment::of(window->centralWidget()).reduceMotion);

    app->model().setFinish(VeskFinish::monochrome);
    EXPECT_EQ(ViewEnvironment::of(window->centralWidget()).finish, VeskFinish::monochrome);
    // The desktop is still dark here, so a light result shows that an explicit appearance wins
    // over it.
    app->model().setAppearance(VeskAppearance::light);
    EXPECT_EQ(ViewEnvironment::of(window->centralWidget()).scheme, ColorScheme::light);
}

} // namespace
} // namespace vesk::test
