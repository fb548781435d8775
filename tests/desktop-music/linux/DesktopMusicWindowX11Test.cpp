// The desktop player as a real window on a private X server with openbox: it stays under other
// windows on every desktop, out of the taskbar and pager, and neither showing it nor clicking it
// takes the focus. The checks run in a child process on Qt's xcb platform.
#include "app/desktop-music/DesktopMusicController.h"
#include "app/desktop-music/DesktopMusicWindow.h"
#include "platform/screens/linux/LinuxScreens.h"
#include "platform/windows/linux/LinuxWindows.h"

#include "tests/shell/model/ModelFixture.h"
#include "tests/support/TestServers.h"
#include "tests/support/XWindows.h"

#include <QRegularExpression>
#include <QTest>

#include <cmath>

namespace vesk::test {
namespace {

// The exit code is not looked at; callers search the returned text for the values they expect.
QString xprop(const QStringList& arguments)
{
    QString out;
    runXClient(QStringLiteral("xprop"), arguments, &out);
    return out;
}

// On the xcb platform `winId` is the X window's own id, so this asks the server what it holds
// rather than Qt what it requested.
QString windowProperty(const QWidget& window, const char* property)
{
    return xprop({QStringLiteral("-id"), QString::number(window.winId()), QString::fromLatin1(property)});
}

// The window manager keeps this property on the root window. The tests compare the whole printed
// line before and after, without parsing the id.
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

// Reads the position from the server, relative to the root window, so it is right even when a
// window manager has put the client inside a frame.
QRect onScreen(const QWidget& window)
{
    const QString out = windowInfo(window);
    const auto number = [&](const char* label) {
        // The match is case-sensitive, so "Width" does not pick up xwininfo's "Border width". A
        // missing label captures nothing and becomes 0, which lets a polling caller simply try
        // again.
        const QRegularExpression re(QString::fromLatin1(label) + QStringLiteral(":\\s+(-?\\d+)"));
        return re.match(out).captured(1).toInt();
    };
    return {number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"), number("Height")};
}

// The parent's half of each test. Without an X server the test is skipped, but a window manager
// that does not start is a failure, since the checks depend on one.
void startDisplayAndRunChild()
{
    PrivateDisplay display;
    if (!display.start(QStringLiteral("1280x800")))
        GTEST_SKIP() << display.error().toStdString();
    ASSERT_TRUE(display.startWindowManager()) << display.error().toStdString();
    runInDisplayChild(display);
}

class DesktopMusicWindowX11 : public ModelFixture {
protected:
    // The helper's controller, switched on and installed: its window is shown.
    DesktopMusicController& installedPlayer()
    {
        // The switch is stored before the controller exists, so the controller finds the player
        // already on when it is installed.
        EXPECT_TRUE(store.write(true, DesktopMusicStore::Key::enabled));
        // Gets real screens and windows but no workspace, and its request to terminate only counts
        // up, so the test process lives on and can check the count.
        player = std::make_unique<DesktopMusicController>(DesktopMusicController::Platform{store, clock, *defaults,
            screens, &windows, nullptr, true, [this] { ++terminations; }, QStringLiteral("42"), QString(), 4242});
        player->install(make(true));
        settle();
        return *player;
    }

    // Built from the fixture's `defaults`, so the base class must have made them before this
    // member is initialised.
    platform::screens::LinuxScreens screens{*defaults};
    platform::windows::LinuxWindows windows;
    int terminations = 0;
    // Declared last and so destroyed first, while the screens, the windows and the counter it uses
    // still exist.
    std::unique_ptr<DesktopMusicController> player;
};

TEST_F(DesktopMusicWindowX11, ThePlayerSitsBelowOnEveryDesktopAndNeverTakesTheFocus)
{
    // The test runs twice: the parent only starts the display and the child, and the child comes
    // back here and goes on to the checks.
    if (!isDisplayChild())
        return startDisplayAndRunChild();
    // Read before the player is shown, or a focus taken on showing would go unnoticed.
    const QString activeBefore = activeWindow();
    auto& controller = installedPlayer();
    ASSERT_TRUE(controller.panel());
    const DesktopMusicWindow& window = *controller.panel();

    // The default spot: centred, 24 points above the bottom of a screen without panels.
    const QRect spot((1280 - 344) / 2, 800 - 24 - 170, 344, 170);
    // Mapping and placing go through the window manager, so both are polled. Waiting for the exact
    // spot also keeps the later checks off a window still on its way.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return windowInfo(window).contains(QStringLiteral("IsViewable")) && onScreen(window) == spot; }, 10000))
        << onScreen(window).x() << "," << onScreen(window).y() << " " << onScreen(window).width() << "x"
        << onScreen(window).height();

    const QString state = windowProperty(window, "_NET_WM_STATE");
    EXPECT_TRUE(state.contains(QStringLiteral("_NET_WM_STATE_BELOW"))) << state.toStdString();
    EXPECT_TRUE(state.contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR"))) << state.toStdString();
    EXPECT_TRUE(state.contains(QStringLiteral("_NET_WM_STATE_SKIP_PAGER"))) << state.toStdString();
    const QString desktop = windowProperty(window, "_NET_WM_DESKTOP");
    // Being on every desktop can show up as the sticky state or as desktop number 0xFFFFFFFF,
    // which may be printed in hex or in decimal, so any of the three forms is accepted.
    EXPECT_TRUE(state.contains(QStringLiteral("_NET_WM_STATE_STICKY"))
        || desktop.contains(QStringLiteral("0xffffffff"), Qt::CaseInsensitive)
        || desktop.contains(QStringLiteral("4294967295")))
        << state.toStdString() << desktop.toStdString();
    const QString hints = windowProperty(window, "WM_HINTS");
    // xprop prints the input hint as True or False; False tells the window manager that the window
    // does not want the keyboard focus.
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

TEST_F(DesktopMusicWindowX11, WithoutACompositorTheServerCutsThePlayerToItsRoundedBody)
{
    if (!isDisplayChild())
        return startDisplayAndRunChild();
    EXPECT_FALSE(windows.compositing()) << "openbox composes nothing";
    auto& controller = installedPlayer();
    ASSERT_TRUE(controller.panel());
    const DesktopMusicWindow& window = *controller.panel();
    // The shape is read only once the window is viewable, when the server has its final state.
    ASSERT_TRUE(QTest::qWaitFor([&] { return windowInfo(window).contains(QStringLiteral("IsViewable")); }, 10000));

    const QRegion shape = boundingShape(window);
    EXPECT_EQ(shape.boundingRect(), QRect(0, 0, 344, 170));
    // An empty exclusive-or means that the two regions match pixel for pixel; comparing bounding
    // boxes alone would miss the corners.
    EXPECT_TRUE(shape.xored(window.mask()).isEmpty()) << "the server holds the body's outline";
    // Mini's corners of 28 points, continuous, leave out more than circular ones would.
    EXPECT_GT(cutArea(shape, {344, 170}), 4 * 28 * 28 * (1 - M_PI / 4));
}

TEST_F(DesktopMusicWindowX11, DraggingTheStripMovesTheWindowAndStoresWhereItWasDropped)
{
    if (!isDisplayChild())
        return startDisplayAndRunChild();
    auto& controller = installedPlayer();
    ASSERT_TRUE(controller.panel());
    const DesktopMusicWindow& window = *controller.panel();
    const QRect spot((1280 - 344) / 2, 800 - 24 - 170, 344, 170);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return windowInfo(window).contains(QStringLiteral("IsViewable")) && onScreen(window) == spot; }, 10000));
    const auto position = [&] { return store.read<QString>(DesktopMusicStore::Key::position); };
    // Taken before the press, so the checks below can tell an unchanged position from a newly
    // stored one, even if none was stored yet.
    const auto before = position();

    // Press on the strip left of the bar's buttons, move 100 right and 50 up in steps, release.
    const QPoint grip = spot.topLeft() + QPoint(60, 20);
    const auto xdotool = [](QStringList arguments) { return runXClient(QStringLiteral("xdotool"), arguments); };
    ASSERT_EQ(xdotool({QStringLiteral("mousemove"), QString::number(grip.x()), QString::number(grip.y())}), 0);
    ASSERT_EQ(xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}), 0);
    for (int step = 1; step <= 5; ++step) {
        // The fifth step ends exactly 100 right and 50 up, the offset that the checks after the
        // release expect.
        const QPoint at = grip + QPoint(20 * step, -10 * step);
        ASSERT_EQ(xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())}), 0);
        QTest::qWait(20); // let the moves arrive one by one, as a hand would make them
    }
    EXPECT_EQ(position(), before) << "nothing is stored while the window moves";
    ASSERT_EQ(xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}), 0);

    // Storing follows the release asynchronously, so the change is waited for before its value is
    // compared.
    ASSERT_TRUE(QTest::qWaitFor([&] { return position() != before; }, 10000));
    // The stored y counts from the bottom of the screen to the window's bottom edge: 24 + 50 = 74,
    // while x is 468 + 100 = 568. On the X side the same spot has its top at 556.
    EXPECT_EQ(position(), QStringLiteral("{568, 74}"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return onScreen(window).topLeft() == spot.topLeft() + QPoint(100, -50); }, 5000))
        << onScreen(window).x() << "," << onScreen(window).y();
    const auto footprint = store.read<PlayerFootprint>(DesktopMusicStore::Key::footprint);
    ASSERT_TRUE(footprint);
    // The footprint uses the same upward y as the stored position, so both must agree after the
    // drop.
    EXPECT_EQ(footprint->frame, Rect::make(568, 74, 344, 170));
}

} // namespace
} // namespace vesk::test
