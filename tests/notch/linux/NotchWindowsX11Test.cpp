// The strip and the panel as real windows on a private X server with openbox: the pointer, moved
// and clicked through XTest (xdotool), opens them at their place and level. The checks run in a
// child process on Qt's xcb platform.
#include "app/notch/QuickPanelController.h"
#include "app/notch/QuickPanelWindow.h"
#include "platform/screens/linux/LinuxPointer.h"
#include "platform/screens/linux/LinuxScreens.h"
#include "platform/wake/Wake.h"
#include "platform/windows/linux/LinuxWindows.h"

#include "tests/shell/model/ModelFixture.h"
#include "tests/support/TestServers.h"

#include <QIcon>
#include <QRegularExpression>
#include <QTest>

namespace vesk::test {
namespace {

using Mode = QuickPanelController::Mode;

QString xprop(const QWidget& window, const char* property)
{
    QString out;
    runXClient(QStringLiteral("xprop"),
        {QStringLiteral("-id"), QString::number(window.winId()), QString::fromLatin1(property)}, &out);
    return out;
}

WId activeWindow()
{
    QString out;
    runXClient(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")}, &out);
    static const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
    const auto match = hex.match(out);
    return match.hasMatch() ? match.captured().toULongLong(nullptr, 16) : 0;
}

// Where the window manager shows the window, in the root's pixels.
QRect onScreen(const QWidget& window)
{
    QString out;
    runXClient(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window.winId())}, &out);
    const auto number = [&](const char* label) {
        const QRegularExpression re(QString::fromLatin1(label) + QStringLiteral(":\\s+(-?\\d+)"));
        return re.match(out).captured(1).toInt();
    };
    return {number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"), number("Height")};
}

bool mapped(const QWidget& window)
{
    QString out;
    runXClient(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window.winId())}, &out);
    return out.contains(QStringLiteral("IsViewable"));
}

void pointerTo(int x, int y)
{
    ASSERT_EQ(
        runXClient(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(x), QString::number(y)}),
        0);
}

class NotchWindows : public ModelFixture {
protected:
    platform::screens::LinuxScreens screens{*defaults};
    platform::windows::LinuxWindows windows;
    platform::screens::LinuxPointer pointer{screens};
    platform::wake::SimulatedWake wake;
};

TEST_F(NotchWindows, APointerOnTheStripOpensThePanelUnderItAndAClickPinsIt)
{
    if (!isDisplayChild()) {
        PrivateDisplay display;
        if (!display.start(QStringLiteral("1280x800")))
            GTEST_SKIP() << display.error().toStdString();
        ASSERT_TRUE(display.startWindowManager()) << display.error().toStdString();
        return runInDisplayChild(display);
    }
    make();
    QuickPanelController panel({clock, *defaults, screens, windows, pointer, wake, [] {
                                    QPixmap image(16, 16);
                                    image.fill(Qt::black);
                                    return QIcon(image);
                                }});
    pointerTo(100, 500);
    panel.install(*model, {});
    settle();
    ASSERT_EQ(panel.mode(), Mode::compact);
    QuickPanelWindow& strip = *panel.bridgeWindow();
    QuickPanelWindow& window = *panel.window();

    // The strip: over the virtual notch at the top edge, a dock the window manager leaves alone.
    const QRect stripRect(640 - 124, 0, 248, 32);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mapped(strip) && onScreen(strip) == stripRect; }, 10000))
        << xprop(strip, "_NET_WM_WINDOW_TYPE").toStdString();
    EXPECT_TRUE(xprop(strip, "_NET_WM_WINDOW_TYPE").contains(QStringLiteral("_NET_WM_WINDOW_TYPE_DOCK")));
    EXPECT_FALSE(mapped(window));

    // The pointer comes onto the strip: its enter report starts the open delay on the clock.
    const auto before = clock.pendingCount();
    pointerTo(640, 16);
    ASSERT_TRUE(QTest::qWaitFor([&] { return clock.pendingCount() > before; }, 10000));
    clock.advance(QuickPanelController::hoverOpenDelay + 0.001);
    ASSERT_EQ(panel.mode(), Mode::hovering);
    // Four instruments: 723 by 222 points hanging from the strip, above ordinary windows, not key.
    const QRect panelRect(qRound(640 - 723 / 2.0), 32, 723, 222);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mapped(window) && onScreen(window) == panelRect; }, 10000))
        << onScreen(window).x() << "," << onScreen(window).y();
    EXPECT_TRUE(xprop(window, "_NET_WM_STATE").contains(QStringLiteral("_NET_WM_STATE_ABOVE")));
    EXPECT_NE(activeWindow(), window.winId());

    // Into the panel and out again: it closes once the pointer stayed outside.
    pointerTo(640, 150);
    clock.advance(1);
    EXPECT_EQ(panel.mode(), Mode::hovering);
    pointerTo(100, 600);
    clock.advance(0.3);
    EXPECT_EQ(panel.mode(), Mode::compact);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !mapped(window); }, 10000));

    // A click on the strip pins the panel and gives it the keys, so Escape closes it.
    pointerTo(640, 16);
    ASSERT_EQ(runXClient(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")}), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.mode() == Mode::pinned; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return mapped(window) && activeWindow() == window.winId(); }, 10000));
    EXPECT_NE(activeWindow(), strip.winId());
    ASSERT_EQ(runXClient(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")}), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.mode() == Mode::compact; }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !mapped(window); }, 10000));
}

} // namespace
} // namespace vesk::test
