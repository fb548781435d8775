// The desktop player as a real window on a private X server with openbox: it stays under other
// windows on every desktop, out of the taskbar and pager, and neither showing it nor clicking it
// takes the focus. The checks run in a child process on Qt's xcb platform.
#include "app/desktop-music/DesktopMusicController.h"
#include "app/desktop-music/DesktopMusicWindow.h"
#include "platform/screens/linux/LinuxScreens.h"
#include "platform/windows/linux/LinuxWindows.h"

#include "tests/shell/model/ModelFixture.h"
#include "tests/support/TestServers.h"

#include <QRegularExpression>
#include <QTest>

namespace vesk::test {
namespace {

QString xprop(const QStringList& arguments)
{
    QString out;
    runXClient(QStringLiteral("xprop"), arguments, &out);
    return out;
}

QString windowProperty(const QWidget& window, const char* property)
{
    return xprop({QStringLiteral("-id"), QString::number(window.winId()), QString::fromLatin1(property)});
}

QString activeWindow()
{
    return xprop({QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")});
}

QString windowInfo(const QWidget& window)
{
    QString out;
    runXClient(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window.winId())}, &out);
    return out;
}

QRect onScreen(const QWidget& window)
{
    const QString out = windowInfo(window);
    const auto number = [&](const char* label) {
        const QRegularExpression re(QString::fromLatin1(label) + QStringLiteral(":\\s+(-?\\d+)"));
        return re.match(out).captured(1).toInt();
    };
    return {number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"), number("Height")};
}

class DesktopMusicWindowX11 : public ModelFixture {
protected:
    platform::screens::LinuxScreens screens{*defaults};
    platform::windows::LinuxWindows windows;
    int terminations = 0;
};

TEST_F(DesktopMusicWindowX11, ThePlayerSitsBelowOnEveryDesktopAndNeverTakesTheFocus)
{
    if (!isDisplayChild()) {
        PrivateDisplay display;
        if (!display.start(QStringLiteral("1280x800")))
            GTEST_SKIP() << display.error().toStdString();
        ASSERT_TRUE(display.startWindowManager()) << display.error().toStdString();
        return runInDisplayChild(display);
    }
    ASSERT_TRUE(store.write(true, DesktopMusicStore::Key::enabled));
    const QString activeBefore = activeWindow();
    DesktopMusicController controller({store, clock, *defaults, screens, &windows, nullptr, true,
        [this] { ++terminations; }, QStringLiteral("42"), QString(), 4242});
    controller.install(make(true));
    settle();
    ASSERT_TRUE(controller.panel());
    const DesktopMusicWindow& window = *controller.panel();

    // The default spot: centred, 24 points above the bottom of a screen without panels.
    const QRect spot((1280 - 344) / 2, 800 - 24 - 170, 344, 170);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return windowInfo(window).contains(QStringLiteral("IsViewable")) && onScreen(window) == spot; }, 10000))
        << onScreen(window).x() << "," << onScreen(window).y() << " " << onScreen(window).width() << "x"
        << onScreen(window).height();

    const QString state = windowProperty(window, "_NET_WM_STATE");
    EXPECT_TRUE(state.contains(QStringLiteral("_NET_WM_STATE_BELOW"))) << state.toStdString();
    EXPECT_TRUE(state.contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR"))) << state.toStdString();
    EXPECT_TRUE(state.contains(QStringLiteral("_NET_WM_STATE_SKIP_PAGER"))) << state.toStdString();
    const QString desktop = windowProperty(window, "_NET_WM_DESKTOP");
    EXPECT_TRUE(state.contains(QStringLiteral("_NET_WM_STATE_STICKY"))
        || desktop.contains(QStringLiteral("0xffffffff"), Qt::CaseInsensitive)
        || desktop.contains(QStringLiteral("4294967295")))
        << state.toStdString() << desktop.toStdString();
    const QString hints = windowProperty(window, "WM_HINTS");
    EXPECT_TRUE(hints.contains(QStringLiteral("False"))) << hints.toStdString();
    EXPECT_EQ(activeWindow(), activeBefore);

    // A click on the player leaves the focus where it was.
    const QPoint centre = spot.center();
    ASSERT_EQ(runXClient(QStringLiteral("xdotool"),
                  {QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y())}),
        0);
    ASSERT_EQ(runXClient(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")}), 0);
    settle();
    QTest::qWait(200); // the window manager answers a click asynchronously; nothing to wait on
    EXPECT_EQ(activeWindow(), activeBefore);
    EXPECT_EQ(terminations, 0);
}

} // namespace
} // namespace vesk::test
