// Marking an area on a private X server with openbox, split into two monitors, and a dock panel
// along the bottom: one marking window over each monitor, stacked above the panel, the keyboard
// and pointer held while marking, and a drag made with xdotool saved as the pet's route. The
// checks run in a child process on Qt's xcb platform.
#include "app/pet/BoundaryPicker.h"
#include "app/pet/BoundarySurface.h"
#include "app/pet/DeskCompanion.h"
#include "platform/clock/SystemClock.h"
#include "platform/defaults/Defaults.h"
#include "platform/screens/Pointer.h"
#include "platform/screens/linux/LinuxPointer.h"
#include "platform/screens/linux/LinuxScreens.h"
#include "platform/wake/Wake.h"
#include "platform/windows/linux/LinuxWindows.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestServers.h"
#include "tests/support/XWindows.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTest>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace vesk::test {
namespace {

// Runs in the parent process only: it sets up the server, then starts the child that runs the test
// body. The skip and the fatal checks leave just this function, so the caller must return straight
// after it.
void startDisplayAndRunChild()
{
    PrivateDisplay display;
    if (!display.start(QStringLiteral("2560x800")))
        GTEST_SKIP() << display.error().toStdString();
    // The geometry reads pixels/millimetres for width and height, then the offset. Both monitors
    // are 1280 pixels wide, the second starting at x 1280, and together they fill the 2560 of the
    // server. The asterisk makes the left one primary. It takes the server's output, so the right
    // one is declared with none.
    ASSERT_EQ(display.run(QStringLiteral("xrandr"),
                  {QStringLiteral("--setmonitor"), QStringLiteral("*LEFT-1"), QStringLiteral("1280/340x800/210+0+0"),
                      QStringLiteral("screen")}),
        0);
    ASSERT_EQ(display.run(QStringLiteral("xrandr"),
                  {QStringLiteral("--setmonitor"), QStringLiteral("RIGHT-1"), QStringLiteral("1280/340x800/210+1280+0"),
                      QStringLiteral("none")}),
        0);
    // The window manager starts after the split, so it finds two monitors from the beginning.
    ASSERT_TRUE(display.startWindowManager()) << display.error().toStdString();
    runInDisplayChild(display);
}

xcb_connection_t* connection()
{
    // This is Qt's own connection, so it must not be closed here, and it exists only on the xcb
    // platform, which means in the child process.
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_atom_t atom(const char* name)
{
    auto* c = connection();
    // The 0 asks the server to create the atom if it is not there yet. The reply belongs to the
    // caller and is freed below; a failed request gives XCB_ATOM_NONE.
    auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

// The root's children from the bottom of the stack to the top.
std::vector<xcb_window_t> stacking()
{
    auto* c = connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    std::vector<xcb_window_t> order;
    if (auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr)) {
        const xcb_window_t* children = xcb_query_tree_children(tree);
        // The children lie inside the reply, so they are copied out before it is freed. A failed
        // query leaves the list empty.
        order.assign(children, children + xcb_query_tree_children_length(tree));
        std::free(tree);
    }
    return order;
}

// The root's child that holds `window`: the window itself, or the frame a window manager put it in.
xcb_window_t topLevel(xcb_window_t window)
{
    auto* c = connection();
    for (;;) {
        auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
        if (!tree)
            return window;
        const xcb_window_t parent = tree->parent;
        const xcb_window_t root = tree->root;
        std::free(tree);
        // Climbing stops below the root, because only the root's children share one stacking
        // order. For a framed window the first pass finds the frame as parent, and the second
        // finds the root and returns the frame. A parent of XCB_NONE means the walk began at the
        // root itself.
        if (parent == root || parent == XCB_NONE)
            return window;
        window = parent;
    }
}

std::ptrdiff_t depth(xcb_window_t window)
{
    const auto order = stacking();
    const auto it = std::find(order.begin(), order.end(), topLevel(window));
    // A higher number is nearer the top, and -1 means the window is not among the root's children.
    // Numbers shift as windows come and go, so compare only values taken close together.
    return it == order.end() ? -1 : it - order.begin();
}

// A dock panel along the bottom of both monitors that reserves 40 pixels.
class TestPanel final : public QWidget {
public:
    TestPanel() : QWidget(nullptr, Qt::FramelessWindowHint)
    {
        setGeometry(0, 800 - 40, 2560, 40);
        auto* c = connection();
        // winId() creates the native window before show(), so the properties below are in place
        // when the window manager first sees it mapped.
        const auto window = static_cast<xcb_window_t>(winId());
        const xcb_atom_t dock = atom("_NET_WM_WINDOW_TYPE_DOCK");
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &dock);
        // The fourth value reserves 40 pixels at the bottom, and the last two give the stretch of
        // that edge it covers, from x 0 to 2559, which is both monitors. A shorter stretch would
        // leave one monitor without the reservation the test waits for.
        const std::uint32_t strut[12] = {0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 0, 2559};
        xcb_change_property(
            c, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32, 12, strut);
        // xcb only queues requests, so the flush sends the properties off before the window is
        // shown.
        xcb_flush(c);
        show();
    }
};

int xdotool(const QStringList& arguments)
{
    return runXClient(QStringLiteral("xdotool"), arguments);
}

class PickingX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The parent has no private display to talk to, so the screens and pointer are built in
        // the child alone and stay null here.
        if (!isDisplayChild())
            return;
        defaults = platform::defaults::Defaults::isolated(TestEnvironment::current().makeFolder(QStringLiteral("d")));
        screens = std::make_unique<platform::screens::LinuxScreens>(*defaults);
        // The real pointer, not a simulated one, because the test moves it with xdotool and the
        // pet has to see where it is.
        pointer = std::make_unique<platform::screens::LinuxPointer>(*screens);
    }

    // Call this only once the screens are known, since it takes the first one. A second call
    // replaces the pet and leaves the earlier reference dangling.
    DeskCompanion& pet()
    {
        companion = std::make_unique<DeskCompanion>(DeskCompanion::Platform{
            clock, *defaults, *screens, windows, *pointer, wake, nullptr, nullptr, nullptr, {}, {}});
        companion->updateAnchor(screens->screens().front(), std::nullopt, true, VeskFinish::graphite);
        return *companion;
    }

    platform::clock::SystemClock clock;
    std::unique_ptr<platform::defaults::Defaults> defaults;
    std::unique_ptr<platform::screens::LinuxScreens> screens;
    std::unique_ptr<platform::screens::Pointer> pointer;
    platform::windows::LinuxWindows windows;
    platform::wake::SimulatedWake wake;
    // Declared last and so destroyed first, while the clock, screens and other services handed to
    // it still exist.
    std::unique_ptr<DeskCompanion> companion;
};

TEST_F(PickingX11, OpensOnePickerPerMonitorAboveThePanelAndSavesADrag)
{
    if (!isDisplayChild())
        return startDisplayAndRunChild();
    TestPanel panel;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The y axis grows upwards here, so a panel at the bottom raises the lower edge of the
            // visible frame: 40 on both monitors shows that the reservation has arrived.
            const auto& all = screens->screens();
            return all.size() == 2 && all[0].visibleFrame.minY() - all[0].frame.minY() == 40
                && all[1].visibleFrame.minY() - all[1].frame.minY() == 40;
        },
        10000))
        << screens->screens().size();
    // The stacking comparison needs the panel on screen, with its frame, if any, already around
    // it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return mapped(panel); }, 10000));

    // An ordinary window of the same application, to show that marking hides it and that both ways
    // of ending bring it back.
    QWidget settings;
    settings.setWindowTitle(QStringLiteral("Settings"));
    settings.setGeometry(200, 200, 400, 300);
    settings.show();
    settings.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return mapped(settings) && settings.isActiveWindow(); }, 10000));

    // The pointer on the right monitor: its picker takes the keyboard.
    ASSERT_EQ(xdotool({QStringLiteral("mousemove"), QStringLiteral("1900"), QStringLiteral("300")}), 0);
    auto& companion = pet();
    companion.markWidget();
    ASSERT_EQ(companion.pickers().size(), 2u);
    EXPECT_FALSE(settings.isVisible());
    for (auto* picker : companion.pickers()) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return mapped(*picker); }, 10000));
        // Screen frames use the upward y axis and Qt the downward one, so the frame is converted
        // before it is compared with the window's place.
        const QRect expected = screens->space().toQt(picker->screen().frame).toRect();
        EXPECT_EQ(onScreen(*picker), expected);
        // The picker covers the whole monitor, panel included, so it has to be higher in the stack
        // to receive a drag there.
        EXPECT_GT(depth(static_cast<xcb_window_t>(picker->winId())), depth(static_cast<xcb_window_t>(panel.winId())))
            << picker->screen().localizedName.toStdString();
    }
    EXPECT_EQ(companion.pickers()[0]->geometry().width(), 1280);
    EXPECT_EQ(companion.pickers()[1]->geometry().x(), 1280);

    // Escape from the keyboard reaches the grab wherever the focus was.
    ASSERT_EQ(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}), 0);
    // One key press closes the pickers on both monitors, and no area is saved.
    ASSERT_TRUE(QTest::qWaitFor([&] { return companion.pickers().empty(); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return settings.isVisible() && mapped(settings); }, 10000));
    EXPECT_TRUE(companion.zones().empty());

    // A drag on the right monitor becomes the first area and the route.
    companion.markWidget();
    ASSERT_EQ(companion.pickers().size(), 2u);
    for (auto* picker : companion.pickers())
        ASSERT_TRUE(QTest::qWaitFor([&] { return mapped(*picker); }, 10000));
    // The button goes down at (1500, 200) and up at (1700, 400), which makes an area 200 by 200.
    // The stop halfway gives the picker movement during the drag and not just its two ends.
    ASSERT_EQ(xdotool({QStringLiteral("mousemove"), QStringLiteral("1500"), QStringLiteral("200"),
                  QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mousemove"), QStringLiteral("1600"),
                  QStringLiteral("300"), QStringLiteral("mousemove"), QStringLiteral("1700"), QStringLiteral("400"),
                  QStringLiteral("mouseup"), QStringLiteral("1")}),
        0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return companion.pickers().empty(); }, 10000));
    ASSERT_EQ(companion.zones().size(), 1u);
    const auto& right = screens->screens()[1];
    EXPECT_EQ(companion.zones()[0].display, right.id);
    // The new area is also chosen as the pet's destination, with no further call.
    EXPECT_EQ(companion.selected(), CompanionDestination::widget(companion.zones()[0].id));
    // The area is resolved against the visible frame of its own monitor, yet comes out in desktop
    // coordinates: the left edge is 1500, not 220 from the monitor's edge. The checks allow one
    // point of rounding.
    const Rect area = companion.zones()[0].frame(right.visibleFrame);
    EXPECT_NEAR(area.width(), 200, 1);
    EXPECT_NEAR(area.height(), 200, 1);
    EXPECT_NEAR(area.minX(), 1500, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return settings.isVisible() && mapped(settings); }, 10000));
}

} // namespace
} // namespace vesk::test
