// The Linux backend against openbox on Xvfb, read back with xprop: the test runs its checks in a
// child process that uses Qt's xcb platform on that server.
#include "platform/windows/linux/LinuxWindows.h"

#include "tests/support/TestServers.h"
#include "tests/support/XWindows.h"

#include <QPainter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>

using namespace platform::windows;
using vesk::test::runXClient;

namespace {

// The text xprop prints for one property of a window. It repeats the property's name even when the
// window does not have it, so callers must look for a value and not for the name.
QString property(const QString& window, const char* name)
{
    QString out;
    runXClient(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QString::fromLatin1(name)}, &out);
    return out;
}

QString rootProperty(const char* name)
{
    QString out;
    runXClient(QStringLiteral("xprop"), {QStringLiteral("-root"), QString::fromLatin1(name)}, &out);
    return out;
}

// The window ids of a root property that lists windows, in its order.
std::vector<WId> windowList(const char* name)
{
    std::vector<WId> ids;
    static const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
    // xprop prints the ids after a '#', as in "window id # 0x1, 0x2". Without a '#' the section is
    // empty and so is the list, which is how a property that is not set reads.
    for (const auto& m : hex.globalMatch(rootProperty(name).section(QLatin1Char('#'), 1)))
        ids.push_back(m.captured().toULongLong(nullptr, 16));
    return ids;
}

bool listed(const QWidget& w)
{
    const auto ids = windowList("_NET_CLIENT_LIST");
    return std::find(ids.begin(), ids.end(), w.winId()) != ids.end();
}

bool active(const QWidget& w)
{
    const auto ids = windowList("_NET_ACTIVE_WINDOW");
    // The property is missing until a window manager sets it, hence the test for an empty list
    // before front().
    return !ids.empty() && ids.front() == w.winId();
}

// Lowest first.
std::ptrdiff_t stackPosition(const QWidget& w)
{
    // The index in the bottom-to-top list. A window that is not in it gets the list's length and
    // so seems to be above all the others; wait until the windows are listed before comparing
    // positions.
    const auto ids = windowList("_NET_CLIENT_LIST_STACKING");
    return std::find(ids.begin(), ids.end(), w.winId()) - ids.begin();
}

QString id(const QWidget& w)
{
    // winId() creates the native window if there is none yet. The number is decimal, which xprop
    // accepts for -id as well as hexadecimal.
    return QString::number(w.winId());
}

// The parent's half of each test. It returns void because GTEST_SKIP and ASSERT_TRUE leave the
// function with a plain return. A display that does not start skips the test, but a window manager
// that does not start on a working display fails it.
void startDisplayAndRunChild()
{
    vesk::test::PrivateDisplay display;
    if (!display.start(QStringLiteral("1280x800")))
        GTEST_SKIP() << display.error().toStdString();
    ASSERT_TRUE(display.startWindowManager()) << display.error().toStdString();
    vesk::test::runInDisplayChild(display);
}

} // namespace

TEST(LinuxWindows, StatesReachTheWindowManagerAndSurviveHiding)
{
    // The body is entered twice: first in the parent, which only starts the display and the child
    // and returns, then in the child, where isDisplayChild() is true and the checks below run.
    if (!vesk::test::isDisplayChild())
        return startDisplayAndRunChild();
    LinuxWindows windows;
    QWidget panel;
    panel.setGeometry(100, 100, 300, 200);
    // All four wishes are made before the window is shown, so they have to be kept and put on it
    // by the time it is mapped.
    windows.setLevel(panel, Level::floating);
    windows.setAllDesktops(panel, true);
    windows.setSkipsTaskbar(panel, true);
    windows.setSkipsPager(panel, true);
    panel.show();
    // 4294967295 is 0xFFFFFFFF, the desktop number that the window manager specification uses for
    // a window on all desktops.
    const auto hasAll = [&] {
        const QString state = property(id(panel), "_NET_WM_STATE");
        // openbox has no sticky state: all desktops shows in the desktop number alone.
        return state.contains(QStringLiteral("_NET_WM_STATE_ABOVE"))
            && state.contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR"))
            && state.contains(QStringLiteral("_NET_WM_STATE_SKIP_PAGER"))
            && property(id(panel), "_NET_WM_DESKTOP").contains(QStringLiteral("4294967295"));
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return listed(panel) && hasAll(); }, 10000))
        << property(id(panel), "_NET_WM_STATE").toStdString();

    // While shown, the window manager is asked and changes its states.
    windows.setLevel(panel, Level::below);
    windows.setSkipsTaskbar(panel, false);
    windows.setAllDesktops(panel, false);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // One reading serves all four state checks, so they describe the same moment.
            // SKIP_PAGER was not touched and must outlive the changes around it, and ABOVE has to
            // go when BELOW comes.
            const QString state = property(id(panel), "_NET_WM_STATE");
            return state.contains(QStringLiteral("_NET_WM_STATE_BELOW"))
                && !state.contains(QStringLiteral("_NET_WM_STATE_ABOVE"))
                && !state.contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR"))
                && state.contains(QStringLiteral("_NET_WM_STATE_SKIP_PAGER"))
                && !property(id(panel), "_NET_WM_DESKTOP").contains(QStringLiteral("4294967295"));
        },
        10000))
        << property(id(panel), "_NET_WM_STATE").toStdString();

    // The window manager drops the states of a hidden window; showing it again brings them back.
    windows.setLevel(panel, Level::floating);
    windows.setAllDesktops(panel, true);
    windows.setSkipsTaskbar(panel, true);
    panel.hide();
    // The window must have left the list before it is shown again. Otherwise listed() and hasAll()
    // could still be answered from the first showing, and the second would go unchecked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !listed(panel); }, 10000));
    panel.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return listed(panel) && hasAll(); }, 10000))
        << property(id(panel), "_NET_WM_STATE").toStdString();
}

TEST(LinuxWindows, HigherLevelsStayInFrontWhateverHasTheFocus)
{
    if (!vesk::test::isDisplayChild())
        return startDisplayAndRunChild();
    LinuxWindows windows;
    QWidget below, normal, floating, status;
    windows.setLevel(below, Level::below);
    windows.setLevel(floating, Level::floating);
    windows.setLevel(status, Level::status);
    // Shown from the highest level to the lowest, all in the same place. Mapping order alone would
    // tend to put the last one, below, on top, so the expected order has to come from the levels.
    for (QWidget* w : {&status, &floating, &normal, &below}) {
        w->setGeometry(200, 200, 400, 300);
        w->show();
    }
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return listed(below) && listed(normal) && listed(floating) && listed(status); }, 10000));
    const auto inOrder = [&] {
        return stackPosition(below) < stackPosition(normal) && stackPosition(normal) < stackPosition(floating)
            && stackPosition(floating) < stackPosition(status);
    };
    // The status level is carried by the dock window type, which keeps it over the floating
    // window; floating itself must not have that type.
    EXPECT_TRUE(property(id(status), "_NET_WM_WINDOW_TYPE").contains(QStringLiteral("_NET_WM_WINDOW_TYPE_DOCK")));
    EXPECT_FALSE(property(id(floating), "_NET_WM_WINDOW_TYPE").contains(QStringLiteral("_NET_WM_WINDOW_TYPE_DOCK")));
    // Each of the three lower windows takes the focus in turn, below last, and must not rise past
    // its level. The focus and the order are awaited together because the window manager handles
    // both in its own time.
    for (QWidget* w : {&normal, &floating, &below}) {
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return active(*w) && inOrder(); }, 10000))
            << rootProperty("_NET_CLIENT_LIST_STACKING").toStdString();
    }
}

TEST(LinuxWindows, ANonActivatingWindowLeavesTheFocusWhereItIs)
{
    if (!vesk::test::isDisplayChild())
        return startDisplayAndRunChild();
    LinuxWindows windows;
    QWidget focused, quiet;
    focused.setGeometry(50, 50, 300, 200);
    focused.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return listed(focused); }, 10000))
        << rootProperty("_NET_CLIENT_LIST").toStdString();
    focused.activateWindow();
    // The first window must really hold the focus before the quiet one appears, or the last check
    // would prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return active(focused); }, 10000));

    // Asked before the first show, since it is the mapping that could take the focus.
    windows.setNonActivating(quiet, true);
    windows.setLevel(quiet, Level::floating);
    quiet.setGeometry(400, 50, 300, 200);
    quiet.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return listed(quiet); }, 10000));
    // A request through the window manager after the map: once it shows, the manager has handled
    // everything the map caused, focus included.
    windows.setSkipsPager(quiet, true);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return property(id(quiet), "_NET_WM_STATE").contains(QStringLiteral("SKIP_PAGER")); }, 10000));
    EXPECT_TRUE(active(focused));
}

TEST(LinuxWindows, BlurBehindIsAskedOnTheWindowAndTakenBack)
{
    if (!vesk::test::isDisplayChild())
        return startDisplayAndRunChild();
    LinuxWindows windows;
    QWidget panel;
    panel.setGeometry(100, 100, 300, 200);
    windows.setBlursBehind(panel, true);
    panel.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return listed(panel); }, 10000));
    // Looks for the type in brackets, which xprop prints only for a property that exists; the name
    // appears either way.
    const auto asked = [&] {
        return property(id(panel), "_KDE_NET_WM_BLUR_BEHIND_REGION").contains(QStringLiteral("(CARDINAL)"));
    };
    // Checked without waiting: a wish made before show() must already be on the window when the
    // manager lists it.
    EXPECT_TRUE(asked()) << property(id(panel), "_KDE_NET_WM_BLUR_BEHIND_REGION").toStdString();
    windows.setBlursBehind(panel, false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !asked(); }, 10000));
    panel.hide();
    // Asked while the window is hidden, so it has to be remembered and applied by the next show().
    windows.setBlursBehind(panel, true);
    panel.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return listed(panel) && asked(); }, 10000));
}

TEST(LinuxWindows, FollowsTheCompositorSelectionAndCutsOutlinedWindowsOnlyWithoutOne)
{
    if (!vesk::test::isDisplayChild())
        return startDisplayAndRunChild();
    LinuxWindows windows;
    EXPECT_FALSE(windows.compositing()) << "openbox composes nothing";
    QWidget panel;
    panel.setAttribute(Qt::WA_TranslucentBackground);
    panel.setGeometry(100, 100, 300, 200);
    // The outline is a function of the size and not a fixed path, so it can be computed afresh
    // when the window is resized, as it is further down.
    windows.setOutline(panel, [](const QSizeF& size) {
        QPainterPath path;
        path.addRoundedRect(QRectF(QPointF(), size), 24, 24);
        return path;
    });
    panel.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return listed(panel); }, 10000));
    const auto cut = [&] { return vesk::test::cutArea(vesk::test::boundingShape(panel), panel.size()); };
    // Four circular corners leave out 4 r² (1 − π/4) pixels.
    const double corners = 4 * 24 * 24 * (1 - M_PI / 4);
    // With a radius of 24 this is 2304 × 0.2146, about 494 pixels. The 15% allows roughly 420 to
    // 569, since a curve cut along whole pixels does not match the exact area.
    EXPECT_NEAR(cut(), corners, corners * 0.15);
    // Only the corners are missing; the straight edges still reach all four sides, so the bounding
    // rectangle is the full window.
    EXPECT_EQ(vesk::test::boundingShape(panel).boundingRect(), QRect(0, 0, 300, 200));
    panel.resize(400, 240);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return vesk::test::boundingShape(panel).boundingRect() == QRect(0, 0, 400, 240); }, 10000));

    // Connected only now, so the counts below are those of the compositor coming (1) and going
    // (2).
    QSignalSpy changed(&windows, &Windows::compositingChanged);
    {
        vesk::test::CompositorStandIn compositor;
        ASSERT_TRUE(compositor.owns());
        ASSERT_TRUE(QTest::qWaitFor([&] { return windows.compositing(); }, 10000));
        EXPECT_EQ(changed.count(), 1);
        EXPECT_TRUE(QTest::qWaitFor([&] { return cut() == 0; }, 10000));
    }
    // The compositor's client is gone, and with it the selection's owner.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !windows.compositing(); }, 10000));
    EXPECT_EQ(changed.count(), 2);
    // The radius is still 24 at the new size, so about 494 pixels are cut again. Half of that is
    // enough to tell a cut window from a whole one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return cut() > corners / 2; }, 10000));
}

// Pictures put on the screen directly land on the widget's place in its window, opaque or
// translucent, and replace each other; nothing is put while the window is not shown, nor a picture
// of another size.
TEST(LinuxWindows, APresenterPutsPicturesOnItsWidgetsPlaceWhileTheWindowIsShown)
{
    if (!vesk::test::isDisplayChild())
        return startDisplayAndRunChild();
    LinuxWindows windows;
    for (const bool translucent : {false, true}) {
        SCOPED_TRACE(translucent);
        QWidget panel;
        // Set before the native window exists, because translucency decides the kind of window Qt
        // creates.
        panel.setAttribute(Qt::WA_TranslucentBackground, translucent);
        panel.setGeometry(100, 100, 300, 200);
        auto* place = new QWidget(&panel);
        place->setGeometry(40, 30, 120, 80);
        const std::unique_ptr<Presenter> presenter = windows.presenter(*place);
        ASSERT_NE(presenter, nullptr);
        // Red in columns 0 to 59 and blue from 60 to 119. The painter is a temporary that ends
        // with its statement, so the picture is finished when the function returns.
        auto halves = [](QImage& picture) {
            picture.fill(Qt::red);
            QPainter(&picture).fillRect(60, 0, 60, 80, Qt::blue);
        };
        EXPECT_FALSE(presenter->present(QSize(120, 80), halves)) << "the window is not shown yet";

        panel.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return listed(panel) && panel.windowHandle()->isExposed(); }, 10000));
        // Qt's own first paint goes before.
        QTest::qWait(200);
        ASSERT_TRUE(presenter->present(QSize(120, 80), halves));
        QImage back = vesk::test::windowPixels(panel, QRect(0, 0, 300, 200));
        ASSERT_FALSE(back.isNull());
        // The place starts at (40, 30) in its window, so (41, 31) is picture pixel (1, 1) and
        // (159, 109) is its last, (119, 79). The next two checks sit on either side of the colour
        // edge, at columns 59 and 60.
        EXPECT_EQ(back.pixelColor(41, 31), QColor(Qt::red));
        EXPECT_EQ(back.pixelColor(40 + 119, 30 + 79), QColor(Qt::blue));
        EXPECT_EQ(back.pixelColor(40 + 59, 70), QColor(Qt::red));
        EXPECT_EQ(back.pixelColor(40 + 60, 70), QColor(Qt::blue));
        // Points just outside each side of the place, which covers x 40 to 159 and y 30 to 109.
        // The background's colour is not fixed here, so only the picture's two colours are ruled
        // out.
        for (const QPoint outside : {QPoint(39, 70), QPoint(161, 70), QPoint(100, 29), QPoint(100, 111)}) {
            const QColor c = back.pixelColor(outside);
            EXPECT_TRUE(c != QColor(Qt::red) && c != QColor(Qt::blue)) << outside.x() << "," << outside.y();
        }

        // The next picture is drawn in the same memory once the server has read the last one.
        ASSERT_TRUE(presenter->present(QSize(120, 80), [](QImage& picture) { picture.fill(Qt::green); }));
        back = vesk::test::windowPixels(panel, QRect(40, 30, 120, 80));
        EXPECT_EQ(back.pixelColor(0, 0), QColor(Qt::green));
        EXPECT_EQ(back.pixelColor(119, 79), QColor(Qt::green));

        // Shows that present() turns a picture down before it calls the drawing function, not
        // after.
        bool drawn = false;
        auto note = [&](QImage&) { drawn = true; };
        // One pixel narrower than the place: the size must match exactly, and the picture is
        // neither scaled nor clipped.
        EXPECT_FALSE(presenter->present(QSize(119, 80), note)) << "another size";
        panel.hide();
        EXPECT_FALSE(presenter->present(QSize(120, 80), note)) << "the window is hidden";
        EXPECT_FALSE(drawn) << "nothing is drawn for a picture that is not put";
    }
}

TEST(LinuxWindows, DesktopPixelsAreWhatTheScreenShows)
{
    if (!vesk::test::isDisplayChild())
        return startDisplayAndRunChild();
    LinuxWindows windows;
    // Past the window manager the window gets no frame and sits exactly at (200, 150), which the
    // pixel positions below rely on. It is not in the manager's client list either, so the wait is
    // for exposure and not for listed().
    QWidget halves(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
    halves.setGeometry(200, 150, 200, 100);
    halves.setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::red);
    halves.setPalette(palette);
    auto* right = new QWidget(&halves);
    right->setGeometry(100, 0, 100, 100);
    right->setAutoFillBackground(true);
    palette.setColor(QPalette::Window, Qt::blue);
    right->setPalette(palette);
    halves.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return halves.windowHandle()->isExposed(); }, 10000));
    // Starts 50 pixels left of and above the window, which therefore covers 50 to 249 across and
    // 50 to 149 down in the image. Image pixel (249, 149) is screen pixel (399, 249), the window's
    // last.
    const QRect area(150, 100, 300, 200);
    QImage seen;
    // Painted once the server has drawn Qt's first frame.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            seen = windows.desktopPixels(area);
            return !seen.isNull() && seen.pixelColor(51, 51) == QColor(Qt::red)
                && seen.pixelColor(249, 149) == QColor(Qt::blue);
        },
        10000));
    EXPECT_EQ(seen.size(), area.size());
    // The child starts 100 pixels into the window, so red ends at image column 149 and blue begins
    // at 150.
    EXPECT_EQ(seen.pixelColor(149, 100), QColor(Qt::red));
    EXPECT_EQ(seen.pixelColor(150, 100), QColor(Qt::blue));
    for (const QPoint outside : {QPoint(49, 100), QPoint(251, 100), QPoint(150, 49), QPoint(150, 151)}) {
        const QColor c = seen.pixelColor(outside);
        EXPECT_TRUE(c != QColor(Qt::red) && c != QColor(Qt::blue)) << outside.x() << "," << outside.y();
    }
    // The same pixels as Qt's own, slower, read of the screen.
    EXPECT_EQ(seen.convertToFormat(QImage::Format_RGB32),
        windows.Windows::desktopPixels(area).convertToFormat(QImage::Format_RGB32));
    // Read again, the memory of the first read is not reused under it.
    const QImage again = windows.desktopPixels(QRect(0, 0, 1280, 800));
    EXPECT_EQ(again.size(), QSize(1280, 800));
    // `seen` must keep its pixels after a larger read, so callers may hold an image across further
    // calls.
    EXPECT_EQ(seen.pixelColor(51, 51), QColor(Qt::red));
}
