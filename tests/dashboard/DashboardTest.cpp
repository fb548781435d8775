/*
 * Drives the dashboard window through its fixture and checks what a user would notice: page
 * changes and their fade, window sizes, the footer's status text and the light or dark appearance.
 * Fixture tests act on the dashboard, the model or the stored settings, call settle() or advance()
 * where the effect is not immediate, then read the result back. The two plain tests call
 * DeskWindowPlacement with literal rectangles and need no window. Rectangles have y growing
 * upward, so maxY is the top edge and minY the bottom.
 */
#include "tests/dashboard/DashboardFixture.h"

#include "app/dashboard/DashboardFooter.h"
#include "app/notch/NotchPlacement.h"
#include "app/dashboard/DashboardHeader.h"
#include "app/desk/DeskWindowPlacement.h"
#include "app/dashboard/SidebarItem.h"
#include "app/dashboard/DashboardSidebar.h"

#include <QAbstractButton>
#include <QMenu>

#include <limits>

namespace vesk::test {
namespace {

class Frame : public DashboardFixture {};

TEST_F(Frame, SelectCrossFadesOverAnEaseOutOfSixteenHundredthsAndAtOnceUnderReducedMotion)
{
    show();
    dashboard->select(Module::cpu);
    settle();
    EXPECT_EQ(dashboard->page()->identity(), QStringLiteral("librarycpu"));
    ASSERT_EQ(dashboard->crossFadeOpacity(), 1.0) << "the old page fades out over the new one";
    // Half of the 0.16 s. A linear fade would stand at 0.5 here, so a value between 0 and 0.5
    // shows both that the old page is still there and that the fade is ahead of linear.
    advance(0.08);
    const auto halfway = dashboard->crossFadeOpacity();
    ASSERT_TRUE(halfway) << "still fading halfway";
    // Easing out, most of the change comes first.
    EXPECT_GT(*halfway, 0);
    EXPECT_LT(*halfway, 0.5);
    // 0.08 + 0.09 = 0.17 s, just past the end. The fade object has to be gone by then, not merely
    // transparent.
    advance(0.09);
    EXPECT_EQ(dashboard->crossFade(), nullptr) << "gone after 0.16 s";

    // A sidebar page choice and the model's own selection switch at once.
    dashboard->sidebar().item(DeskPage::layouts)->click();
    settle();
    EXPECT_EQ(dashboard->crossFade(), nullptr);
    model->select(Module::gpu);
    settle();
    EXPECT_EQ(dashboard->crossFade(), nullptr);

    // The same select() that faded above now has to switch at once; only the desktop's setting
    // differs.
    desktop.setReduceMotion(true);
    dashboard->select(Module::weather);
    settle();
    EXPECT_EQ(dashboard->page()->identity(), QStringLiteral("libraryweather"));
    EXPECT_EQ(dashboard->crossFade(), nullptr);
}

// The music section's "Edit notch" opens the notch panel's layout editor; the dashboard stays on
// the music page rather than moving to My Desk.
TEST_F(Frame, EditNotchOpensThePanelsLayoutEditor)
{
    show();
    dashboard->select(Module::music);
    // One second outlasts the 0.16 s fade, so the page change is over before the button is looked
    // up.
    advance(1);
    auto* edit = dashboard->findChild<QAbstractButton*>(QStringLiteral("music-edit-notch"));
    ASSERT_NE(edit, nullptr);
    // Without this, the check after the click would also pass for an editor that was already open.
    ASSERT_FALSE(panel->placement().editingLayout());
    edit->click();
    settle();
    EXPECT_TRUE(panel->placement().editingLayout());
    EXPECT_EQ(model->module(), Module::music);
}

TEST(WindowFit, FitsEachAxisToTheMinimumThenTheVisibleFrame)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        Size size;
        Rect visible;
        Size fitted;
    };
    const Case cases[] = {
        {{600, 400}, Rect::make(0, 0, 1440, 875), {840, 620}},
        {{2000, 1200}, Rect::make(0, 0, 1440, 875), {1440, 875}},
        {{1000, 700}, Rect::make(0, 0, 800, 600), {800, 600}},
        {{inf, 700}, Rect::make(0, 0, 1440, 875), {1080, 700}},
        {{900, nan}, Rect::make(0, 0, 1440, 875), {900, 760}},
        {{inf, inf}, Rect::make(0, 0, 1000, 700), {1000, 700}},
    };
    for (const Case& c : cases) {
        const Size fitted = DeskWindowPlacement::fit(c.size, c.visible);
        EXPECT_EQ(fitted.width, c.fitted.width) << c.size.width << "x" << c.size.height;
        EXPECT_EQ(fitted.height, c.fitted.height) << c.size.width << "x" << c.size.height;
    }
}

TEST_F(Frame, TheWindowSizesFitA1280By800ScreenKeepingTheTopEdge)
{
    auto display = platform::screens::SimulatedScreens::builtInDisplay();
    display.frame = Rect::make(0, 0, 1280, 800);
    display.visibleFrame = Rect::make(0, 0, 1280, 770); // a 30-point panel at the top
    screens.setDisplays({display});
    // A bottom edge at 20 and a height of 700 put the top at 720. toQt() is needed because Qt
    // counts y downward from the top.
    window->setGeometry(screens.space().toQt(Rect::make(100, 20, 1000, 700)).toRect());
    show();
    const double top = window->frame().maxY();
    ASSERT_EQ(top, 720);

    // The sizes are found as the options menu's entry with a submenu. If there were several, the
    // last would be taken.
    QMenu* sizes = nullptr;
    for (QAction* action : dashboard->page()->header().optionsMenu().actions())
        if (action->menu())
            sizes = action->menu();
    ASSERT_NE(sizes, nullptr);
    // Triggers the entry with exactly this text and returns the resulting frame. A name that
    // matches nothing triggers nothing, so a renamed entry shows up below as a frame that did not
    // change.
    const auto choose = [&](const char* name) {
        for (QAction* action : sizes->actions())
            if (action->text() == QString::fromLatin1(name))
                action->trigger();
        settle();
        return window->frame();
    };
    // 720 - 650 leaves the bottom at 70, so there is room to keep both the top and the left edge.
    Rect frame = choose("Compact");
    EXPECT_EQ(frame.size.width, 900);
    EXPECT_EQ(frame.size.height, 650);
    EXPECT_EQ(frame.maxY(), top);
    EXPECT_EQ(frame.minX(), 100);

    // The decorations the platform puts around the content stay on the screen as well.
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    const int left = inner.left() - outer.left(), right = outer.right() - inner.right();
    const int above = inner.top() - outer.top(), below = outer.bottom() - inner.bottom();
    // Regular is 760 high in a visible height of 770, so the decorations may take at most 10 or
    // the sizes expected below could not fit.
    ASSERT_LE(above + below, 10);

    // Keeping the top at 720 would put the bottom at 720 - 760 = -40.
    frame = choose("Regular");
    EXPECT_EQ(frame.size.width, 1080);
    EXPECT_EQ(frame.size.height, 760);
    // Too tall to keep the top edge where it was: pushed up inside the visible frame.
    EXPECT_EQ(frame.minY(), below);
    // The left edge has not moved: 100 + 1080 = 1180.
    EXPECT_EQ(frame.maxX(), 1180);

    frame = choose("Large");
    EXPECT_EQ(frame.size.width, 1280 - left - right);
    EXPECT_EQ(frame.size.height, 770 - above - below);
    EXPECT_EQ(frame.minX(), left);
    EXPECT_EQ(frame.maxY(), 770 - above);
}

TEST(WindowPlacement, ResizeKeepsTheTopEdgeAndStaysInsideTheVisibleFrame)
{
    const Rect visible = Rect::make(0, 0, 1280, 770);
    // The right edge would land at 1000 + 1080 = 2080, so the window moves left to x 200. Its top
    // is 750, and 750 - 760 = -10 lies below the visible frame, so the bottom stops at 0.
    const Rect grown = DeskWindowPlacement::resized(Rect::make(1000, 100, 900, 650), Size{1080, 760}, visible);
    EXPECT_EQ(grown.size.width, 1080);
    EXPECT_EQ(grown.maxX(), 1280) << "moved left onto the screen";
    EXPECT_EQ(grown.minY(), 0);
    // The top, 60 + 700 = 760, is kept while the bottom rises to 760 - 650 = 110.
    const Rect shrunk = DeskWindowPlacement::resized(Rect::make(50, 60, 1080, 700), Size{900, 650}, visible);
    EXPECT_EQ(shrunk.maxY(), 760);
    EXPECT_EQ(shrunk.minX(), 50);
    EXPECT_EQ(DeskWindowPlacement::window(), nullptr) << "no dashboard window in this test";
}

TEST_F(Frame, TheFooterReadsInstrumentsUntilTheFirstRefreshThenTheTimeInTheLocalesForm)
{
    const auto utc = QTimeZone::utc();
    // 27 December 2026, 14:05 UTC.
    clock.setWall(Date::fromUnix(1798380300));
    struct Case {
        const char* locale;
        const char* time;
    };
    const Case cases[] = {{"en_US", "2:05\u202fPM"}, {"de_DE", "14:05"}};
    for (const Case& c : cases) {
        // Each round needs a model that has not refreshed yet. The one from the round before
        // already has a last update and would not give the first status text.
        make();
        DashboardFooter footer(*model, CalendarContext::with(utc, QLocale(QString::fromLatin1(c.locale))));
        Host host;
        footer.setParent(&host.window);
        footer.resize(800, 36);
        EXPECT_EQ(footer.statusText(), QStringLiteral("Reading instruments…")) << c.locale;
        render(footer, QStringLiteral("dashboard-footer-before-%1").arg(QString::fromLatin1(c.locale)));
        model->refresh();
        settle();
        ASSERT_TRUE(model->lastUpdate());
        EXPECT_EQ(footer.statusText(), QStringLiteral("Updated ") + QString::fromUtf8(c.time)) << c.locale;
        render(footer, QStringLiteral("dashboard-footer-after-%1").arg(QString::fromLatin1(c.locale)));
        // The footer is a local declared before host, so host is destroyed first. Were it still a
        // child of host's window, the window would delete it and it would then be destroyed a
        // second time.
        footer.setParent(nullptr);
    }
}

TEST_F(Frame, FollowsTheStoredAppearanceOnAppearingAndWhenSettingsWritesIt)
{
    defaults->setText(VeskModel::appearanceKey, QStringLiteral("dark"));
    show();
    EXPECT_EQ(model->appearance(), VeskAppearance::dark);
    // No settle() follows: the model has to take the new value during the write itself.
    defaults->setText(VeskModel::appearanceKey, QStringLiteral("light"));
    EXPECT_EQ(model->appearance(), VeskAppearance::light);

    // An unreadable value counts as system and stays as it was.
    defaults->setText(VeskModel::appearanceKey, QStringLiteral("Dark mode"));
    EXPECT_EQ(model->appearance(), VeskAppearance::system);
    EXPECT_EQ(defaults->text(VeskModel::appearanceKey), QStringLiteral("Dark mode"));
}

} // namespace
} // namespace vesk::test
