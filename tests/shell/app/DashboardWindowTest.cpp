#include "tests/shell/app/ShellFixture.h"

#include "app/dashboard/Dashboard.h"
#include "platform/screens/Screens.h"
#include "shared/Json.h"
#include "shared/design/VeskCursor.h"

#include <QMenuBar>

namespace vesk::test {
namespace {

class DashboardWindowing : public ShellFixture {
protected:
    DashboardWindow& present()
    {
        lifecycle->presentDashboard();
        settle();
        return *window();
    }
};

TEST_F(DashboardWindowing, TheFirstPresentationBuildsTheWindowCentredOnTheScreen)
{
    lifecycle->commands = [](QWidget& window) { return new QMenuBar(&window); };
    launch();
    auto& w = present();
    EXPECT_EQ(w.objectName(), QStringLiteral("dashboard"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Tallowmere"));
    EXPECT_EQ(w.size(), QSize(1080, 760));
    EXPECT_EQ(w.minimumSize(), QSize(840, 620));
    EXPECT_NE(w.menuWidget(), nullptr);
    ASSERT_NE(qobject_cast<Dashboard*>(w.centralWidget()), nullptr);
    EXPECT_NE(w.centralWidget()->findChild<VeskCursorArea*>(), nullptr);

    // Centred in the visible frame of the screen, in y-up points.
    const auto visible = screens.screens().front().visibleFrame;
    const auto frame = w.frame();
    EXPECT_DOUBLE_EQ(frame.origin.x + frame.size.width / 2, visible.origin.x + visible.size.width / 2);
    EXPECT_DOUBLE_EQ(frame.origin.y + frame.size.height / 2, visible.origin.y + visible.size.height / 2);

    // Presenting again only brings the same window back.
    present();
    EXPECT_EQ(window(), &w);
}

TEST_F(DashboardWindowing, TheFrameIsSavedInYUpPointsAndRestoredOnTheNextRun)
{
    launch();
    auto& w = present();
    // 100 points from the left and 50 from the top of the 982-point screen.
    w.setGeometry(QRect(100, 50, 900, 700));
    const auto saved = decode<Rect>(defaults->data(DashboardWindow::autosaveName).value_or(QByteArray()));
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, Rect::make(100, 982 - 50 - 700, 900, 700));

    // The next run opens it with that frame.
    lifecycle.reset();
    lifecycle = std::make_unique<VeskLifecycle>(VeskLifecycle::Platform{clock, executor, *defaults, screens, windows,
                                                    [] { return true; }, [] { return false; }},
        VeskLifecycle::Services{
            powerWatcher, launcher, notchControls, downloads, headphones, updater, widgetExecution});
    launch();
    EXPECT_EQ(present().geometry(), QRect(100, 50, 900, 700));

    // A frame that lies on no screen any more is not restored.
    defaults->setData(DashboardWindow::autosaveName, encode(Rect::make(5000, 5000, 900, 700)));
    DashboardWindow fresh(*defaults, screens);
    EXPECT_FALSE(fresh.restoreFrame());
}

TEST_F(DashboardWindowing, TheWindowCannotBecomeSmallerThanItsMinimum)
{
    launch();
    auto& w = present();
    w.resize(400, 300);
    EXPECT_EQ(w.size(), QSize(840, 620));
}

TEST_F(DashboardWindowing, OnlyThePresentationBeforeAnyRefreshStartsOne)
{
    // Out of focus, so the monitoring loop stays off and its refreshes do not count.
    active = false;
    launch();
    ASSERT_FALSE(model->lastUpdate());
    present();
    EXPECT_FALSE(model->monitoring());
    ASSERT_TRUE(model->lastUpdate());
    const auto first = *model->lastUpdate();

    advance(30);
    present();
    EXPECT_EQ(model->lastUpdate(), first);
}

TEST_F(DashboardWindowing, NothingIsPresentedWhileAnObjectIsGone)
{
    launch();
    player.reset();
    lifecycle->presentDashboard();
    EXPECT_EQ(window(), nullptr);
    EXPECT_FALSE(lifecycle->openedDashboard());
}

} // namespace
} // namespace vesk::test
