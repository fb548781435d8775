// The assistant window as a real window on a private X server with openbox: its place and size on
// a 1512-point screen, attached under the notch or floating, its level and desktop state as the
// window manager holds them, typing into it through XTest, and Escape. The checks run in a child
// process on Qt's xcb platform.
#include "app/notch/QuickPanelWindow.h"
#include "app/services/assistant/AssistantPanel.h"
#include "app/services/assistant/AssistantService.h"
#include "app/services/assistant/AssistantWindowView.h"
#include "platform/clock/ManualClock.h"
#include "platform/defaults/Defaults.h"
#include "platform/screens/linux/LinuxScreens.h"
#include "platform/windows/linux/LinuxWindows.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestServers.h"
#include "tests/support/XWindows.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace vesk::test {
namespace {

constexpr int waitMs = 10'000;

// The window's place while the window manager shows it; empty while it is not mapped.
QRect shownAt(const QWidget& window)
{
    return mapped(window) ? onScreen(window) : QRect();
}

class AssistantWindowX11 : public testing::Test {
protected:
    void runOnDisplay()
    {
        PrivateDisplay display;
        if (!display.start(QStringLiteral("1512x982")))
            GTEST_SKIP() << display.error().toStdString();
        ASSERT_TRUE(display.startWindowManager()) << display.error().toStdString();
        runInDisplayChild(display);
    }

    // The notch strip of the screen's virtual notch: 32 points high about its middle.
    std::optional<Rect> notch() const
    {
        const Rect frame = screens.mainScreen()->frame;
        return Rect::make(frame.midX() - 100, frame.maxY() - 32, 200, 32);
    }

    platform::clock::ManualClock clock;
    std::unique_ptr<platform::defaults::Defaults> defaults =
        platform::defaults::Defaults::isolated(TestEnvironment::current().makeFolder(QStringLiteral("defaults")));
    platform::screens::LinuxScreens screens{*defaults};
    platform::windows::LinuxWindows windows;
    AssistantService assistant{nullptr, *QGuiApplication::clipboard()};
    AssistantPanel panel{AssistantPanel::Platform{clock, screens, windows, nullptr}};
};

TEST_F(AssistantWindowX11, AttachedItDropsOutOfTheNotchAboveEverythingAndTakesTheKeys)
{
    if (!isDisplayChild())
        return runOnDisplay();
    ASSERT_TRUE(screens.mainScreen());
    ASSERT_EQ(screens.mainScreen()->frame.width(), 1512);
    panel.show(assistant, VeskFinish::graphite, notch(), std::nullopt);
    QuickPanelWindow* window = panel.window();
    ASSERT_NE(window, nullptr);

    // First the notch's 32-point strip at the top edge, then the whole window.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownAt(*window) == QRect(466, 0, 580, 32); }, waitMs))
        << shownAt(*window).height();
    clock.advance(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownAt(*window) == QRect(466, 0, 580, 432); }, waitMs))
        << shownAt(*window).y() << " " << shownAt(*window).height();
    const QString state = xprop(*window, "_NET_WM_STATE");
    EXPECT_TRUE(state.contains(QStringLiteral("_NET_WM_STATE_ABOVE"))) << state.toStdString();
    EXPECT_TRUE(state.contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR"))) << state.toStdString();
    EXPECT_TRUE(state.contains(QStringLiteral("_NET_WM_STATE_SKIP_PAGER"))) << state.toStdString();
    EXPECT_TRUE(xprop(*window, "_NET_WM_WINDOW_TYPE").contains(QStringLiteral("_NET_WM_WINDOW_TYPE_DOCK")));
    // On every desktop: openbox keeps that as the desktop number "all", not as a sticky state.
    EXPECT_TRUE(xprop(*window, "_NET_WM_DESKTOP").contains(QStringLiteral("4294967295")));
    EXPECT_TRUE(xprop(*window, "WM_NAME").contains(QStringLiteral("Ask Claude")));

    // Opening took the keys: typing lands in the question field and becomes the draft.
    ASSERT_TRUE(QTest::qWaitFor([&] { return activeWindow() == window->winId(); }, waitMs));
    ASSERT_EQ(runXClient(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("hello there")}), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return assistant.draft() == QStringLiteral("hello there"); }, waitMs))
        << assistant.draft().toStdString();
    EXPECT_EQ(window->findChild<QLineEdit*>(QStringLiteral("assistant-window-question"))->text(),
        QStringLiteral("hello there"));

    // Escape closes it; the window shrinks to its top and goes.
    QPointer<QuickPanelWindow> closing = window;
    ASSERT_EQ(runXClient(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")}), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.window() == nullptr; }, waitMs));
    clock.advance(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !closing || shownAt(*closing).isNull(); }, waitMs));
}

TEST_F(AssistantWindowX11, FloatingItStandsUnderTheTopAndAShowWhileClosingMakesASecondWindow)
{
    if (!isDisplayChild())
        return runOnDisplay();
    panel.show(assistant, VeskFinish::graphite, std::nullopt, std::nullopt);
    QuickPanelWindow* first = panel.window();
    ASSERT_NE(first, nullptr);
    clock.advance(1);
    const double top = screens.mainScreen()->frame.maxY() - screens.mainScreen()->visibleFrame.maxY();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownAt(*first) == QRect(466, int(top) + 8, 580, 400); }, waitMs))
        << shownAt(*first).x() << "," << shownAt(*first).y() << " " << shownAt(*first).width() << "x"
        << shownAt(*first).height();
    const QString state = xprop(*first, "_NET_WM_STATE");
    EXPECT_TRUE(state.contains(QStringLiteral("_NET_WM_STATE_ABOVE"))) << state.toStdString();
    EXPECT_TRUE(xprop(*first, "_NET_WM_DESKTOP").contains(QStringLiteral("4294967295")));
    EXPECT_FALSE(xprop(*first, "_NET_WM_WINDOW_TYPE").contains(QStringLiteral("_NET_WM_WINDOW_TYPE_DOCK")));

    // Closed and shown again at once: a second window opens while the first still shows.
    panel.close();
    panel.show(assistant, VeskFinish::graphite, std::nullopt, std::nullopt);
    QuickPanelWindow* second = panel.window();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shownAt(*second).isNull(); }, waitMs));
    EXPECT_FALSE(shownAt(*first).isNull());
    QPointer<QuickPanelWindow> gone = first;
    clock.advance(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !gone || shownAt(*gone).isNull(); }, waitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownAt(*second) == QRect(466, int(top) + 8, 580, 400); }, waitMs));
}

} // namespace
} // namespace vesk::test
