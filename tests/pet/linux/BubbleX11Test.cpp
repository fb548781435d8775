// The pet's speech bubble on a private X server with openbox and no compositor: it stands directly
// above the pet's window, lets clicks through to what lies below, and the server cuts it to its
// outline with the tail. The checks run in a child process on Qt's xcb platform.
#include "app/pet/CompanionPanel.h"
#include "app/pet/PetAccessoryPanel.h"
#include "app/pet/PetBubbleSurface.h"
#include "platform/clock/SystemClock.h"
#include "platform/defaults/Defaults.h"
#include "platform/screens/Pointer.h"
#include "platform/screens/linux/LinuxScreens.h"
#include "platform/windows/linux/LinuxWindows.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestServers.h"
#include "tests/support/XWindows.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QTest>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

namespace vesk::test {
namespace {

// An ordinary window under the bubble that counts the clicks it gets.
class Target final : public QWidget {
public:
    Target() { setGeometry(300, 300, 700, 400); }
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// Where a window's frame stands among the root's children, bottom first.
int stackingIndex(const QWidget& window)
{
    auto* c = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    xcb_window_t w = static_cast<xcb_window_t>(window.winId());
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // Up to the child of the root: the window manager's frame.
    for (;;) {
        auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
        if (!tree)
            return -1;
        const xcb_window_t parent = tree->parent;
        std::free(tree);
        if (parent == root)
            break;
        w = parent;
    }
    auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (!tree)
        return -1;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    int index = -1;
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
        if (children[i] == w)
            index = i;
    std::free(tree);
    return index;
}

class BubbleX11 : public ::testing::Test {};

TEST_F(BubbleX11, StandsAboveThePetLetsClicksThroughAndIsCutToItsOutline)
{
    if (!isDisplayChild()) {
        PrivateDisplay display;
        if (!display.start(QStringLiteral("1280x800")))
            GTEST_SKIP() << display.error().toStdString();
        ASSERT_TRUE(display.startWindowManager()) << display.error().toStdString();
        return runInDisplayChild(display);
    }
    auto defaults = platform::defaults::Defaults::isolated(TestEnvironment::current().makeFolder(QStringLiteral("d")));
    platform::screens::LinuxScreens screens(*defaults);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screens.screens().empty(); }, 10000));
    platform::clock::SystemClock clock;
    platform::windows::LinuxWindows windows;
    platform::screens::SimulatedPointer pointer;
    Target target;
    target.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return mapped(target); }, 10000));

    CompanionPanel stage({clock, pointer, windows, screens});
    CompanionPanel::Presentation p;
    const auto& screen = screens.screens().front();
    // Around an area in the middle of the screen, where the bubble lies over the target.
    p.route = *CompanionRoute::around(Rect::make(500, 300, 300, 120), screen.visibleFrame, true, 36);
    p.frames = CompanionFrames::make(CompanionSkin::pip, std::nullopt, false, PetWearable::none);
    p.orbit = true;
    p.reducedMotion = true; // the pet stands still, so the bubble does too
    stage.present(p);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mapped(stage.surface()); }, 10000));
    ASSERT_TRUE(stage.say(QStringLiteral("A thank-you fits in the smallest window.")));
    PetAccessoryPanel& bubble = *stage.bubble();
    ASSERT_TRUE(QTest::qWaitFor([&] { return mapped(bubble) && onScreen(bubble) == bubble.geometry(); }, 10000));
    EXPECT_TRUE(xprop(bubble, "WM_NAME").contains(QStringLiteral("Desk Pet Message")));
    EXPECT_EQ(windows.traits(bubble).level, windows.traits(stage.surface()).level);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stackingIndex(bubble) > stackingIndex(stage.surface()); }, 5000))
        << stackingIndex(bubble) << " " << stackingIndex(stage.surface());

    // A click in the middle of the bubble reaches the window below it.
    const QPoint at = bubble.geometry().center();
    ASSERT_TRUE(target.geometry().contains(at));
    ASSERT_EQ(runXClient(QStringLiteral("xdotool"),
                  {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())}),
        0);
    ASSERT_EQ(runXClient(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")}), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return target.presses > 0; }, 5000));

    // No compositor: the server holds the bubble cut to its body and tail.
    ASSERT_FALSE(windows.compositing());
    const QSize size = bubble.size();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boundingShape(bubble).isEmpty(); }, 5000));
    const QRegion shape = boundingShape(bubble);
    const bool above = bubble.bubble()->above();
    const int tip = int(bubble.bubble()->tipX());
    EXPECT_TRUE(shape.contains(QPoint(size.width() / 2, size.height() / 2)));
    EXPECT_TRUE(shape.contains(QPoint(tip, above ? size.height() - 3 : 2))) << "the tail";
    EXPECT_FALSE(shape.contains(QPoint(1, above ? size.height() - 2 : 1))) << "beside the tail";
    EXPECT_FALSE(shape.contains(QPoint(0, 0))) << "a rounded corner";
}

} // namespace
} // namespace vesk::test
