// The mirror as a real window on a private X server with openbox: above the others, on every
// desktop, out of the taskbar, shown without taking the focus, and taking it when clicked so that
// Escape closes it. The checks run in a child process on Qt's xcb platform.
#include "app/notch/QuickPanelWindow.h"
#include "app/tools/CameraMirror.h"
#include "platform/camera/Camera.h"
#include "platform/defaults/Defaults.h"
#include "platform/executor/QueuedExecutor.h"
#include "platform/screens/linux/LinuxScreens.h"
#include "platform/windows/linux/LinuxWindows.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestServers.h"
#include "tests/support/XWindows.h"

#include <QTest>

#include <gtest/gtest.h>

namespace vesk::test {
namespace {

constexpr int waitMs = 10'000;

TEST(CameraMirrorX11, TheMirrorFloatsEverywhereWithoutTakingTheFocusUntilClicked)
{
    if (!isDisplayChild()) {
        PrivateDisplay display;
        if (!display.start(QStringLiteral("1512x982")))
            GTEST_SKIP() << display.error().toStdString();
        ASSERT_TRUE(display.startWindowManager()) << display.error().toStdString();
        runInDisplayChild(display);
        return;
    }
    auto defaults =
        platform::defaults::Defaults::isolated(TestEnvironment::current().makeFolder(QStringLiteral("defaults")));
    platform::screens::LinuxScreens screens{*defaults};
    platform::windows::LinuxWindows windows;
    platform::camera::SimulatedCamera camera;
    platform::executor::QueuedExecutor queue;
    CameraMirror mirror{CameraMirror::Platform{camera, queue, screens, windows}};

    // Another program's window has the focus.
    QWidget other;
    other.setWindowTitle(QStringLiteral("Other"));
    other.setGeometry(100, 500, 300, 200);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return activeWindow() == other.winId(); }, waitMs));

    mirror.toggle(std::nullopt, std::nullopt);
    queue.drain();
    QuickPanelWindow* window = mirror.window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mapped(*window); }, waitMs));
    // Centred, 12 points under the top of a screen without a top panel.
    EXPECT_TRUE(QTest::qWaitFor([&] { return onScreen(*window) == QRect(596, 12, 320, 200); }, waitMs))
        << onScreen(*window).x() << "," << onScreen(*window).y();
    const QString state = xprop(*window, "_NET_WM_STATE");
    EXPECT_TRUE(state.contains(QStringLiteral("_NET_WM_STATE_ABOVE"))) << state.toStdString();
    EXPECT_TRUE(state.contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR"))) << state.toStdString();
    EXPECT_TRUE(state.contains(QStringLiteral("_NET_WM_STATE_SKIP_PAGER"))) << state.toStdString();
    // On every desktop: openbox keeps that as the desktop number "all".
    const QString desktop = xprop(*window, "_NET_WM_DESKTOP");
    EXPECT_TRUE(
        desktop.contains(QStringLiteral("4294967295")) || state.contains(QStringLiteral("_NET_WM_STATE_STICKY")))
        << desktop.toStdString();
    EXPECT_TRUE(xprop(*window, "WM_NAME").contains(QStringLiteral("Tallowmere Mirror")));
    QTest::qWait(300);
    EXPECT_EQ(activeWindow(), other.winId()) << "showing the mirror took the focus";

    // A click on the picture gives it the keys, and Escape closes it.
    ASSERT_EQ(runXClient(QStringLiteral("xdotool"),
                  {QStringLiteral("mousemove"), QStringLiteral("700"), QStringLiteral("100"), QStringLiteral("click"),
                      QStringLiteral("1")}),
        0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return activeWindow() == window->winId(); }, waitMs));
    ASSERT_EQ(runXClient(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")}), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !mirror.isOpen(); }, waitMs));
    queue.drain();
    EXPECT_EQ(camera.running(), 0);
}

} // namespace
} // namespace vesk::test
