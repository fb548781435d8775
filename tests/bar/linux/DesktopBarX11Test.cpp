// The bar as a real window on a private X server with openbox, beside another program's window:
// its level against ordinary windows, its states, its place, full screen, and the grips driven
// through XTest (xdotool). The checks run in a child process on Qt's xcb platform.
#include "app/bar/DesktopBarController.h"
#include "app/bar/DesktopBarPanel.h"
#include "app/notch/QuickPanelController.h"
#include "platform/screens/linux/LinuxPointer.h"
#include "platform/screens/linux/LinuxScreens.h"
#include "platform/screens/VirtualNotch.h"
#include "platform/wake/Wake.h"
#include "platform/windows/linux/LinuxWindows.h"
#include "platform/windows/linux/X11ClientWindows.h"
#include "platform/windows/linux/X11DesktopWatch.h"

#include "tests/shell/model/ModelFixture.h"
#include "tests/support/TestServers.h"
#include "tests/support/XWindows.h"

#include <QIcon>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace vesk::test {
namespace {

// True when the client's result is 0. The tests assert on it, so a pointer step that did not run
// stops the test at once instead of showing up later as a wrong position or count.
bool xdotool(const QStringList& arguments)
{
    return runXClient(QStringLiteral("xdotool"), arguments) == 0;
}

bool wmctrl(const QStringList& arguments)
{
    return runXClient(QStringLiteral("wmctrl"), arguments) == 0;
}

// The root's stacking list, lowest first.
std::vector<WId> stacking()
{
    // xprop prints the ids after a '#', as in "window id # 0x1400003, 0x1600007", which gives two
    // ids in that order. Without a '#' the section is empty and so is the list.
    QString out;
    runXClient(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")}, &out);
    std::vector<WId> ids;
    static const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
    for (const auto& m : hex.globalMatch(out.section(QLatin1Char('#'), 1)))
        ids.push_back(m.captured().toULongLong(nullptr, 16));
    return ids;
}

// The first managed window whose title is `title`, by wmctrl's list.
std::optional<WId> windowTitled(const QString& title)
{
    // wmctrl puts the title last on each line, after id, desktop and host, so the end of the line
    // is compared. The first column is the id in hex: "0x01400003  0 host vesk-other" gives
    // 0x01400003.
    QString out;
    runXClient(QStringLiteral("wmctrl"), {QStringLiteral("-l")}, &out);
    for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (line.trimmed().endsWith(title))
            return line.section(QLatin1Char(' '), 0, 0).toULongLong(nullptr, 16);
    return std::nullopt;
}

// Index in the bottom-first list, so a larger number is a higher window. An id that is not listed
// gets the list's size and so compares as higher than each listed one.
std::ptrdiff_t position(WId id)
{
    const auto ids = stacking();
    return std::find(ids.begin(), ids.end(), id) - ids.begin();
}

// Each test body runs twice: in the parent it only starts the private display and a child process,
// and in the child it does the checks. isDisplayChild() tells the two apart.
class BarWindows : public ModelFixture {
protected:
    // The parent's half. A display that does not start skips the test, while a window manager that
    // does not start on a running display fails it. Both leave only this function, so tests return
    // its call to keep the parent out of the checks.
    void runOnDisplay()
    {
        PrivateDisplay display;
        if (!display.start(QStringLiteral("1280x800")))
            GTEST_SKIP() << display.error().toStdString();
        ASSERT_TRUE(display.startWindowManager()) << display.error().toStdString();
        runInDisplayChild(display);
    }

    void SetUp() override
    {
        // In the parent the panel stays null, so a test must hand over to runOnDisplay() before it
        // touches bar() or window().
        if (!isDisplayChild())
            return;
        // The settings are stored before the model and the panel are built, so the bar is already
        // enabled when install() runs and the tests need not switch it on.
        defaults->setText(platform::screens::VirtualNotch::settingKey(), platform::screens::VirtualNotch::noScreen());
        DesktopBarConfiguration c;
        c.enabled = true;
        defaults->setData(DesktopBarController::key, encode(c));
        make();
        panel = std::make_unique<QuickPanelController>(
            QuickPanelController::Platform{clock, executor, *defaults, screens, windows, pointer, wake,
                [] {
                    QPixmap image(16, 16);
                    image.fill(Qt::black);
                    return QIcon(image);
                },
                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &watch});
        // Checked before the bar is installed, so a watch that is not listening is reported here
        // and not as a timeout in a later wait.
        ASSERT_TRUE(watch.listening());
        panel->desktopBar().install(*model, *panel);
        settle();
    }

    void TearDown() override
    {
        // The panel goes first, while the screens, windows, pointer and watch it was given still
        // exist. In the parent both steps do nothing, as there is no panel and no other program.
        panel.reset();
        if (other.state() != QProcess::NotRunning) {
            other.kill();
            other.waitForFinished(5000);
        }
    }

    DesktopBarController& bar() const { return panel->desktopBar(); }
    DesktopBarPanel& window() const { return *bar().window(); }

    // Another program's ordinary window, 400 by 200 at (100, 100).
    WId startOther()
    {
        other.start(QStringLiteral("xmessage"),
            {QStringLiteral("-geometry"), QStringLiteral("400x200+100+100"), QStringLiteral("-title"),
                QStringLiteral("vesk-other"), QStringLiteral("another program")});
        std::optional<WId> id;
        // The window belongs to another process, so it can only be found by its title once the
        // window manager lists it. After 10 seconds without it the result is 0, which is no
        // window's id; callers check for that.
        if (!QTest::qWaitFor([&] { return (id = windowTitled(QStringLiteral("vesk-other"))).has_value(); }, 10000))
            return 0;
        return *id;
    }

    // The order matters: pointer is built from screens and watch from clientWindows, so each must
    // be declared after what it uses.
    platform::screens::LinuxScreens screens{*defaults};
    platform::windows::LinuxWindows windows;
    platform::screens::LinuxPointer pointer{screens};
    platform::wake::SimulatedWake wake;
    platform::windows::X11ClientWindows clientWindows;
    platform::windows::X11DesktopWatch watch{clientWindows};
    std::unique_ptr<QuickPanelController> panel;
    QProcess other;
};

} // namespace

TEST_F(BarWindows, TheDesktopBarStaysUnderOrdinaryWindowsAndTheDockBarAboveThem)
{
    if (!isDisplayChild())
        return runOnDisplay();
    ASSERT_TRUE(bar().window());
    // 662 by 64 points centred, 8 points above the bottom of the 1280 by 800 screen.
    const QRect place(309, 800 - 8 - 64, 662, 64);
    // Mapping and placing are done together with the window manager and take time, so both are
    // polled. The left edge is (1280 - 662) / 2 = 309 and the top 728.
    ASSERT_TRUE(QTest::qWaitFor([&] { return mapped(window()) && onScreen(window()) == place; }, 10000))
        << onScreen(window()).x() << "," << onScreen(window()).y();
    const QString state = xprop(window(), "_NET_WM_STATE");
    EXPECT_TRUE(state.contains(QStringLiteral("_NET_WM_STATE_BELOW"))) << state.toStdString();
    EXPECT_TRUE(state.contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")));
    EXPECT_TRUE(state.contains(QStringLiteral("_NET_WM_STATE_SKIP_PAGER")));
    // 4294967295 is 0xFFFFFFFF, the value by which a window asks to be on all desktops.
    EXPECT_TRUE(xprop(window(), "_NET_WM_DESKTOP").contains(QStringLiteral("4294967295")));
    // The level has to come from the BELOW state alone; window managers commonly keep windows of
    // the dock type above ordinary ones.
    EXPECT_FALSE(xprop(window(), "_NET_WM_WINDOW_TYPE").contains(QStringLiteral("DOCK")));
    EXPECT_TRUE(xprop(window(), "WM_NAME").contains(QStringLiteral("Tallowmere Desktop Bar")));

    const WId otherWindow = startOther();
    ASSERT_NE(otherWindow, 0u);
    // With -i wmctrl takes the argument as a window id instead of a title, and -a activates that
    // window, which also raises it.
    ASSERT_TRUE(wmctrl({QStringLiteral("-i"), QStringLiteral("-a"), QString::number(otherWindow)}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return position(window().winId()) < position(otherWindow); }, 10000));
    // A click on the bar's body leaves it under the other window and does not take the focus.
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("500"), QStringLiteral("760"),
        QStringLiteral("click"), QStringLiteral("1")}));
    // Nothing signals that a raise did not happen, so the window manager gets 300 ms to do it
    // before the order is read. The click at (500, 760) is inside the bar, 191 points from its
    // left and 32 from its top.
    QTest::qWait(300);
    EXPECT_LT(position(window().winId()), position(otherWindow));
    EXPECT_NE(activeWindow(), window().winId());

    bar().setMode(DesktopBarMode::dock);
    // window() and its id are read again on each poll, so the check also holds if the change of
    // mode gave the bar another native window.
    ASSERT_TRUE(QTest::qWaitFor([&] { return position(window().winId()) > position(otherWindow); }, 10000));
    // Activating the other window raises it again. The bar must still be above it, which shows a
    // lasting level and not just that the bar was raised last.
    ASSERT_TRUE(wmctrl({QStringLiteral("-i"), QStringLiteral("-a"), QString::number(otherWindow)}));
    QTest::qWait(300);
    EXPECT_GT(position(window().winId()), position(otherWindow));
}

TEST_F(BarWindows, AFullScreenWindowHidesTheBarUntilItLeavesFullScreen)
{
    if (!isDisplayChild())
        return runOnDisplay();
    // bar().window() is tested first because window() dereferences it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar().window() && mapped(window()); }, 10000));
    const WId otherWindow = startOther();
    ASSERT_NE(otherWindow, 0u);
    ASSERT_TRUE(wmctrl({QStringLiteral("-i"), QStringLiteral("-r"), QString::number(otherWindow), QStringLiteral("-b"),
        QStringLiteral("add,fullscreen")}));
    // Hidden means unmapped here, not merely covered by the full screen window. The model's list
    // of bar modules must be empty during that time too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !mapped(window()); }, 10000));
    EXPECT_TRUE(model->desktopBarModules().empty());
    ASSERT_TRUE(wmctrl({QStringLiteral("-i"), QStringLiteral("-r"), QString::number(otherWindow), QStringLiteral("-b"),
        QStringLiteral("remove,fullscreen")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return mapped(window()); }, 10000));
}

TEST_F(BarWindows, DraggingTheGripStoresAFreeAnchorAndAClickSavesOnce)
{
    if (!isDisplayChild())
        return runOnDisplay();
    const QRect place(309, 728, 662, 64);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar().window() && onScreen(window()) == place; }, 10000));
    // Without a compositor the window is cut to its rounded body.
    EXPECT_GT(cutArea(boundingShape(window()), window().size()), 0);
    // The spy starts once the bar is in place, so it counts only the edits of the click and the
    // drag below.
    QSignalSpy edited(&bar(), &DesktopBarController::userEdited);
    // The drag grip stands 7 + 31 + 553 points in, 18 wide: its middle is 600 points from the left.
    const QPoint grip(309 + 600, 728 + 32);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mapped(window()); }, 10000));
    // The pointer rests on the grip before the click, so the press finds the window under it.
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(grip.x()), QString::number(grip.y())}));
    QTest::qWait(300);
    ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return edited.count() == 1; }, 20000));
    // The wait above ends at the first edit. This pause leaves time for a second one to arrive,
    // which the next check would catch.
    QTest::qWait(200);
    EXPECT_EQ(edited.count(), 1);
    // Even a click without movement turns the placement to free, but the bar must stay exactly
    // where it was.
    EXPECT_EQ(bar().placement(), DesktopBarPlacement::free);
    EXPECT_EQ(onScreen(window()), place);

    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(grip.x()), QString::number(grip.y()),
        QStringLiteral("mousedown"), QStringLiteral("1")}));
    // Each move is counted from the start, 20 left and 40 up per step: the fifth ends at (909 -
    // 100, 760 - 200) = (809, 560). Several moves with the button down make a drag rather than a
    // single jump.
    for (int step = 1; step <= 5; ++step)
        ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(grip.x() - 20 * step),
            QString::number(grip.y() - 40 * step)}));
    ASSERT_TRUE(xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return edited.count() == 2; }, 10000));
    // From (309, 728) to (209, 528), the full distance of the pointer.
    const QRect moved = place.translated(-100, -200);
    ASSERT_TRUE(QTest::qWaitFor([&] { return onScreen(window()) == moved; }, 10000))
        << onScreen(window()).x() << "," << onScreen(window()).y();
    // Decoded from the stored settings and not asked of the bar, so this shows that the drag was
    // really saved.
    const auto stored =
        decode<DesktopBarConfiguration>(defaults->data(DesktopBarController::key).value_or(QByteArray()));
    ASSERT_TRUE(stored && stored->anchor);
    EXPECT_EQ(stored->placement, DesktopBarPlacement::free);
    EXPECT_EQ(stored->anchor->display, screens.screens().front().id);
    // The desk frame counts y upwards from the bottom of the screen: 800 - 528 - 64 = 208, which
    // is the first 8 points plus the 200 dragged.
    EXPECT_EQ(bar().deskFrame()->origin, (Point{209, 208}));
}

} // namespace vesk::test
