// The mirror as a real window on a private X server with openbox: above the others, on every
// desktop, out of the taskbar, shown without taking the focus, and taking it when clicked so that
// Escape closes it. The checks run in a child process on Qt's xcb platform.
#include "app/notch/QuickPanelWindow.h"
#include "app/tools/camera/CameraMirror.h"
#include "platform/camera/SimulatedCamera.h"
#include "platform/defaults/Defaults.h"
#include "platform/executor/QueuedExecutor.h"
#include "platform/screens/linux/LinuxScreens.h"
#include "platform/windows/linux/LinuxWindows.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestServers.h"
#include "tests/support/XWindows.h"

#include <QPainter>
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

    // A frame reaches the screen mirrored, the close button drawn over it, without a repaint.
    QImage frame(320, 200, QImage::Format_RGB32);
    frame.fill(Qt::red);
    QPainter(&frame).fillRect(160, 0, 160, 200, Qt::blue);
    ASSERT_NE(camera.last(), nullptr);
    camera.last()->deliver(frame);
    const QImage shown = windowPixels(*window, QRect(0, 0, 320, 200));
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.pixelColor(80, 100), QColor(Qt::blue)) << shown.pixelColor(80, 100).name().toStdString();
    EXPECT_EQ(shown.pixelColor(240, 100), QColor(Qt::red)) << shown.pixelColor(240, 100).name().toStdString();
    // The dimmed circle darkens the red; its cross is white at the button's 0.6.
    EXPECT_NEAR(shown.pixelColor(293, 19).red(), 255 * (1 - 0.55 * 0.6), 8);
    EXPECT_GT(shown.pixelColor(301, 19).blue(), 100);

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
