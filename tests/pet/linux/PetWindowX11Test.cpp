// The pet's window on a private X server with openbox and a panel that reserves the bottom 48
// pixels: the pet stands on the panel, on every desktop, lets clicks through to what lies below, and
// without a compositor the server cuts its window to the sprite while the window walks. The checks run in a
// child process on Qt's xcb platform.
#include "app/pet/DeskCompanion.h"
#include "platform/clock/SystemClock.h"
#include "platform/defaults/Defaults.h"
#include "platform/screens/Pointer.h"
#include "platform/screens/linux/LinuxScreens.h"
#include "platform/wake/Wake.h"
#include "platform/windows/linux/LinuxWindows.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestServers.h"
#include "tests/support/XWindows.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QTest>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace vesk::test {
namespace {

void startDisplayAndRunChild()
{
    PrivateDisplay display;
    if (!display.start(QStringLiteral("1280x800")))
        GTEST_SKIP() << display.error().toStdString();
    ASSERT_TRUE(display.startWindowManager()) << display.error().toStdString();
    runInDisplayChild(display);
}

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

// Whether the window and the window manager's frame around it, if any, let every click through:
// the frame takes the window's input shape over once it hears of it.
bool takesNoInput(const QWidget& window)
{
    auto* c = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    const auto id = static_cast<xcb_window_t>(window.winId());
    auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, id), nullptr);
    if (!tree)
        return false;
    std::vector<xcb_window_t> windows{id};
    if (tree->parent != tree->root)
        windows.push_back(tree->parent);
    std::free(tree);
    for (const xcb_window_t w : windows) {
        auto* shape = xcb_shape_get_rectangles_reply(c, xcb_shape_get_rectangles(c, w, XCB_SHAPE_SK_INPUT), nullptr);
        const int rectangles = shape ? xcb_shape_get_rectangles_rectangles_length(shape) : -1;
        std::free(shape);
        if (rectangles != 0)
            return false;
    }
    return true;
}

// A panel along the bottom edge, as desktop panels announce themselves.
class TestPanel final : public QWidget {
public:
    TestPanel() : QWidget(nullptr, Qt::FramelessWindowHint)
    {
        setGeometry(0, 800 - 48, 1280, 48);
        auto* c = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
        const auto window = static_cast<xcb_window_t>(winId());
        const xcb_atom_t type = atom(c, "_NET_WM_WINDOW_TYPE"), dock = atom(c, "_NET_WM_WINDOW_TYPE_DOCK");
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, type, XCB_ATOM_ATOM, 32, 1, &dock);
        const std::uint32_t strut[12] = {0, 0, 0, 48, 0, 0, 0, 0, 0, 0, 0, 1279};
        xcb_change_property(
            c, XCB_PROP_MODE_REPLACE, window, atom(c, "_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32, 12, strut);
        xcb_flush(c);
        show();
    }
};

// An ordinary window under the pet that counts the clicks it gets.
class Target final : public QWidget {
public:
    Target() { setGeometry(500, 600, 500, 200); }
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

class PetWindowX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!isDisplayChild())
            return;
        defaults = platform::defaults::Defaults::isolated(TestEnvironment::current().makeFolder(QStringLiteral("d")));
        defaults->setData(DeskCompanion::settingsKey, QByteArray(R"({"enabled":true})"));
        screens = std::make_unique<platform::screens::LinuxScreens>(*defaults);
    }

    DeskCompanion& pet()
    {
        companion = std::make_unique<DeskCompanion>(DeskCompanion::Platform{
            clock, *defaults, *screens, windows, pointer, wake, nullptr, nullptr, nullptr, {}, {}});
        companion->updateAnchor(screens->screens().front(), std::nullopt, true, VeskFinish::graphite);
        return *companion;
    }

    platform::clock::SystemClock clock;
    std::unique_ptr<platform::defaults::Defaults> defaults;
    std::unique_ptr<platform::screens::LinuxScreens> screens;
    platform::windows::LinuxWindows windows;
    platform::screens::SimulatedPointer pointer;
    platform::wake::SimulatedWake wake;
    std::unique_ptr<DeskCompanion> companion;
};

TEST_F(PetWindowX11, StandsOnThePanelOnEveryDesktopAndLetsClicksThrough)
{
    if (!isDisplayChild())
        return startDisplayAndRunChild();
    Target target;
    target.show();
    TestPanel panel;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !screens->screens().empty()
                && screens->screens().front().visibleFrame.minY() - screens->screens().front().frame.minY() == 48;
        },
        10000));

    auto& companion = pet();
    EXPECT_EQ(companion.status(), QStringLiteral("Walking along the panel"));
    ASSERT_TRUE(companion.overlay());
    const PetTrackingSurface& window = companion.overlay()->surface();
    // A window the sprite's size: the pet's centre line 17 points above the panel, its feet on the
    // panel's top row.
    EXPECT_EQ(window.size(), QSize(44, 44));
    EXPECT_EQ(window.geometry().top() + window.look().pixels.bottom(), 800 - 48);
    const auto placed = [&] { return mapped(window) && onScreen(window) == window.geometry(); };
    ASSERT_TRUE(QTest::qWaitFor(placed, 10000)) << onScreen(window).x() << "," << onScreen(window).y() << " "
                                                << onScreen(window).width() << "x" << onScreen(window).height();
    const QRect expected = window.geometry();

    const QString state = xprop(window, "_NET_WM_STATE");
    const QString desktop = xprop(window, "_NET_WM_DESKTOP");
    EXPECT_TRUE(state.contains(QStringLiteral("_NET_WM_STATE_STICKY"))
        || desktop.contains(QStringLiteral("0xffffffff"), Qt::CaseInsensitive)
        || desktop.contains(QStringLiteral("4294967295")))
        << state.toStdString() << desktop.toStdString();
    EXPECT_TRUE(state.contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR"))) << state.toStdString();
    EXPECT_TRUE(xprop(window, "WM_NAME").contains(QStringLiteral("Tallowmere Desk Pet")));

    // A click on the pet reaches the window below it, once the frame has the window's input shape.
    ASSERT_TRUE(QTest::qWaitFor([&] { return takesNoInput(window); }, 5000));
    const QPoint at = expected.topLeft() + window.look().pixels.center();
    ASSERT_EQ(runXClient(QStringLiteral("xdotool"),
                  {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())}),
        0);
    ASSERT_EQ(runXClient(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")}), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return target.presses > 0; }, 5000));

    // No compositor runs: the server holds the window cut to the sprite, and the window itself walks
    // along the panel, the server following each step, with the cut kept.
    ASSERT_FALSE(windows.compositing());
    const auto cut = [&] { return boundingShape(window).boundingRect(); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return cut() == window.look().pixels; }, 5000));
    EXPECT_LT(cut().width(), 40);
    const int firstX = onScreen(window).x();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QRect now = onScreen(window);
            return std::abs(now.x() - firstX) > 8 && now.y() == expected.y() && now == window.geometry()
                && cut() == window.look().pixels;
        },
        5000));
}

} // namespace
} // namespace vesk::test
