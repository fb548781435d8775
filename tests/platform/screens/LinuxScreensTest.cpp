// The Linux backend against a real X server: the test starts Xvfb, lays out monitors with xrandr and
// runs its checks in a child process that uses Qt's xcb platform on that server.
#include "platform/defaults/Defaults.h"
#include "platform/screens/VirtualNotch.h"
#include "platform/screens/linux/LinuxScreens.h"

#include "tests/support/TestEnvironment.h"
#include "tests/support/TestServers.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace platform::screens;
using vesk::Rect;
using vesk::test::runXClient;

namespace {

std::unique_ptr<platform::defaults::Defaults> freshDefaults()
{
    return platform::defaults::Defaults::isolated(
        vesk::test::TestEnvironment::current().makeFolder(QStringLiteral("d")));
}

// A 1920 by 1200 panel on eDP-1 (primary) with a 1280 by 800 monitor above and left of it, which
// takes the server's one output; Xvfb reports no EDID, so the connectors name the screens.
bool layOutMonitors(const vesk::test::PrivateDisplay& display)
{
    return display.run(QStringLiteral("xrandr"),
               {QStringLiteral("--setmonitor"), QStringLiteral("*eDP-1"), QStringLiteral("1920/300x1200/190+1280+400"),
                   QStringLiteral("none")})
        == 0
        && display.run(QStringLiteral("xrandr"),
               {QStringLiteral("--setmonitor"), QStringLiteral("HDMI-1"), QStringLiteral("1280/340x800/210+0+0"),
                   QStringLiteral("screen")})
        == 0;
}

void startDisplayAndRunChild(bool windowManager, const QProcessEnvironment& extra = {})
{
    vesk::test::PrivateDisplay display;
    if (!display.start())
        GTEST_SKIP() << display.error().toStdString();
    ASSERT_TRUE(layOutMonitors(display));
    if (windowManager) {
        ASSERT_TRUE(display.startWindowManager()) << display.error().toStdString();
    }
    vesk::test::runInDisplayChild(display, extra);
}

const Screen* find(const Screens& screens, const QString& name)
{
    for (const Screen& s : screens.screens())
        if (s.localizedName == name)
            return &s;
    return nullptr;
}

} // namespace

TEST(LinuxScreens, ReadsMonitorsAndFollowsTheirChanges)
{
    if (!vesk::test::isDisplayChild())
        return startDisplayAndRunChild(false);
    auto defaults = freshDefaults();
    LinuxScreens screens(*defaults);
    ASSERT_EQ(screens.screens().size(), 2u);
    const Screen& primary = screens.screens()[0];
    EXPECT_EQ(primary.localizedName, QStringLiteral("eDP-1"));
    EXPECT_EQ(primary.id, QStringLiteral("eDP-1"));
    EXPECT_TRUE(primary.builtIn);
    EXPECT_EQ(primary.frame, Rect::make(0, 0, 1920, 1200));
    EXPECT_EQ(primary.visibleFrame, primary.frame);
    EXPECT_EQ(primary.safeAreaTop, VirtualNotch::topInset);
    EXPECT_EQ(primary.backingScaleFactor, 1);

    const Screen& secondary = screens.screens()[1];
    EXPECT_EQ(secondary.localizedName, QStringLiteral("HDMI-1"));
    EXPECT_EQ(secondary.connector, QStringLiteral("screen"));
    EXPECT_EQ(secondary.id, QStringLiteral("screen"));
    EXPECT_FALSE(secondary.builtIn);
    EXPECT_NE(secondary.displayNumber, 0u);
    EXPECT_EQ(screens.screen(secondary.displayNumber)->localizedName, QStringLiteral("HDMI-1"));
    EXPECT_EQ(secondary.frame, Rect::make(-1280, 800, 1280, 800));
    EXPECT_EQ(secondary.safeAreaTop, 0);
    // The conversion agrees with where Qt itself has the screens.
    for (QScreen* q : QGuiApplication::screens())
        EXPECT_EQ(screens.space().toQt(find(screens, q->name())->frame), QRectF(q->geometry()))
            << q->name().toStdString();

    QSignalSpy changed(&screens, &Screens::screenParametersChanged);
    ASSERT_EQ(runXClient(QStringLiteral("xrandr"), {QStringLiteral("--delmonitor"), QStringLiteral("HDMI-1")}), 0);
    // The server's output is free again and comes back as its own monitor, at the root's origin.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return screens.screens().size() == 2 && find(screens, QStringLiteral("screen")); }, 10000));
    EXPECT_GE(changed.count(), 1);
    ASSERT_EQ(runXClient(QStringLiteral("xrandr"),
                  {QStringLiteral("--setmonitor"), QStringLiteral("DP-2"), QStringLiteral("1280/340x900/210+0+1000"),
                      QStringLiteral("screen")}),
        0);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return find(screens, QStringLiteral("DP-2")) && !find(screens, QStringLiteral("screen")); }, 10000));
    EXPECT_EQ(find(screens, QStringLiteral("DP-2"))->frame, Rect::make(-1280, -300, 1280, 900));

    // The notch setting is re-read as it changes.
    changed.clear();
    defaults->setText(VirtualNotch::settingKey(), QStringLiteral("DP-2"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(find(screens, QStringLiteral("DP-2"))->auxiliaryTopRightArea, Rect::make(-540, 568, 540, 32));
    EXPECT_EQ(find(screens, QStringLiteral("eDP-1"))->safeAreaTop, 0);
}

TEST(LinuxScreens, VisibleFramesFollowTheStrutsOfDocksOnEachMonitor)
{
    if (!vesk::test::isDisplayChild()) {
        // The panel at twice the scale: Qt keeps its top-left and halves its size.
        QProcessEnvironment scale;
        scale.insert(QStringLiteral("QT_SCREEN_SCALE_FACTORS"), QStringLiteral("eDP-1=2;HDMI-1=1"));
        return startDisplayAndRunChild(true, scale);
    }
    auto defaults = freshDefaults();
    LinuxScreens screens(*defaults);
    ASSERT_EQ(screens.screens().size(), 2u);
    EXPECT_EQ(screens.screens()[0].backingScaleFactor, 2);
    EXPECT_EQ(screens.screens()[0].frame, Rect::make(0, 0, 960, 600));

    // A panel window of this program reserves 30 pixels under the top edge of eDP-1 (which lies
    // 400 pixels under the root's top) and 50 on the left edge of HDMI-1.
    QWidget dock;
    dock.setGeometry(100, 100, 200, 30);
    dock.show();
    const QString id = QString::number(dock.winId());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QString out;
            runXClient(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST")}, &out);
            return out.contains(QStringLiteral("0x") + QString::number(dock.winId(), 16));
        },
        10000));
    ASSERT_EQ(runXClient(QStringLiteral("xprop"),
                  {QStringLiteral("-id"), id, QStringLiteral("-f"), QStringLiteral("_NET_WM_STRUT_PARTIAL"),
                      QStringLiteral("32c"), QStringLiteral("-set"), QStringLiteral("_NET_WM_STRUT_PARTIAL"),
                      QStringLiteral("50,0,430,0,0,799,0,0,1280,3199,0,0")}),
        0);
    const Rect primaryVisible = Rect::make(0, 0, 960, 585);
    const Rect secondaryVisible = Rect::make(-1230, 200, 1230, 800);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screens.screens()[0].visibleFrame == primaryVisible; }, 10000))
        << screens.screens()[0].visibleFrame.height();
    EXPECT_EQ(screens.screens()[1].visibleFrame, secondaryVisible);
    // The window manager's one work area could not say this: it spans both monitors.
    EXPECT_EQ(screens.screens()[0].frame, Rect::make(0, 0, 960, 600));

    dock.hide();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return screens.screens()[0].visibleFrame == screens.screens()[0].frame; }, 10000));
    EXPECT_EQ(screens.screens()[1].visibleFrame, screens.screens()[1].frame);
}
