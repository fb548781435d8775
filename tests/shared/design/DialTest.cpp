/*
 * Checks how a dial turns pointer, keyboard and accessibility input into levels, and what it
 * shows. The scale covers 270 degrees clockwise, from lower left over the top to lower right, with
 * a gap at the bottom. Input reaches the dial as Qt events, and the dial reports a new level
 * through its handler. The handler here only records, so the dial's reading stays as constructed,
 * and several expected values depend on that. Appearance is checked by comparing single pixels of
 * rendered images.
 */
#include "shared/design/Dial.h"
#include "tests/shared/design/ViewRender.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace vesk;

namespace {

constexpr double side = 200;

// A dial whose change handler records every level it is given.
struct Adjustable {
    // The host must stay declared before the dial: members are destroyed in reverse order, so the
    // dial leaves its parent window first. Otherwise the window would delete a child that is not
    // on the heap.
    test::Host host;
    std::vector<double> levels;
    Dial dial;

    // The label stays 40% whatever fraction is passed. An empty fraction makes a dial that has a
    // handler but no level to start from.
    explicit Adjustable(std::optional<double> fraction = 0.4, bool graphite = false)
        : host(VeskFinish::graphite, ColorScheme::dark),
          dial(
              Module::audio, InstrumentReading{QStringLiteral("40%"), QStringLiteral("Speakers"), fraction, {}}, side,
              false, graphite, [this](double level) { levels.push_back(level); }, &host.window)
    {}

    void mouse(QEvent::Type type, QPointF at)
    {
        // Qt reports the buttons still held after the event, so a release carries none while a
        // press or move carries the left one. Sending is synchronous, so the levels are recorded
        // when this returns.
        QMouseEvent event(type, at, dial.mapToGlobal(at), Qt::LeftButton,
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&dial, &event);
    }
    void press(QPointF at) { mouse(QEvent::MouseButtonPress, at); }
    void drag(QPointF at) { mouse(QEvent::MouseMove, at); }
    void release(QPointF at) { mouse(QEvent::MouseButtonRelease, at); }
    void key(int key)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&dial, &event);
    }
};

// Where the pointer stands for a level, `radius` points from the centre.
QPointF atLevel(double level, double radius = 80)
{
    // Level 0 is -135 degrees, 0.5 is straight up and 1 is 135 degrees. The cosine is subtracted
    // because y grows downwards on the screen.
    const double a = (level * 270 - 135) * M_PI / 180; // clockwise from straight up
    return QPointF(side / 2 + radius * std::sin(a), side / 2 - radius * std::cos(a));
}

} // namespace

TEST(Dial, ClicksSetTheLevelUnderThePointer)
{
    struct Case {
        QPointF at;
        std::optional<double> level;
    };
    // An empty level means that nothing may be reported. The points beside straight down lie in
    // the gap and take the nearer end of the scale. The point 27 from the centre is at 27 / 200 =
    // 0.135 of the size, just inside the dead zone.
    const Case cases[] = {
        {QPointF(100, 10), 0.5},                // top
        {QPointF(10, 100), 1.0 / 6.0},          // far left on the centre line: 45 of 270 degrees
        {QPointF(99, 190), 0.0},                // just left of straight down
        {QPointF(101, 190), 1.0},               // just right of it
        {QPointF(100 + 27, 100), std::nullopt}, // within 0.14 of the size of the centre
        {QPointF(3, 3), std::nullopt},          // a corner outside the circle
    };
    for (const Case& c : cases) {
        // A new dial for each case, so no press is still held from the one before.
        Adjustable a;
        a.press(c.at);
        if (c.level) {
            ASSERT_EQ(a.levels.size(), 1u) << c.at.x() << "," << c.at.y();
            EXPECT_NEAR(a.levels.front(), *c.level, 1e-3);
        } else {
            EXPECT_TRUE(a.levels.empty()) << c.at.x() << "," << c.at.y();
        }
    }
}

TEST(Dial, DragsFollowThePointerButNotAcrossTheGap)
{
    Adjustable a;
    // Starts at the top end, so a small move across the gap would swing the level from full to
    // nearly nothing. The jump to 0.05 is 0.95 and is refused.
    a.press(atLevel(1));
    ASSERT_EQ(a.levels, std::vector<double>{1.0});
    a.drag(atLevel(0.05)); // past the gap on the left: ignored, the level stays at 1
    EXPECT_EQ(a.levels.size(), 1u);
    EXPECT_EQ(a.dial.dragValue(), 1.0);
    a.drag(atLevel(0.1)); // a step of exactly 0.9 is taken
    ASSERT_EQ(a.levels.size(), 2u);
    EXPECT_NEAR(a.levels.back(), 0.1, 1e-9);

    a.drag(atLevel(0.42));
    EXPECT_EQ(a.dial.shownLabel(), QStringLiteral("42%"));
    a.drag(atLevel(0.422)); // too small a step to report
    EXPECT_EQ(a.levels.size(), 3u);
    // A radius of 20 is inside the dead zone, which reaches 0.14 * 200 = 28. So near the centre a
    // tiny movement would change the angle a lot.
    a.drag(atLevel(0.5, 20)); // into the dead zone: dropped
    EXPECT_EQ(a.levels.size(), 3u);
    test::render(a.dial, QStringLiteral("dial-dragging"));
    a.release(atLevel(0.42));
    // Releasing ends the dragged value, and the dial shows its reading again: still 0.4, since the
    // handler did not update it.
    EXPECT_EQ(a.dial.dragValue(), std::nullopt);
    EXPECT_EQ(a.dial.shownLabel(), QStringLiteral("40%"));
    EXPECT_EQ(a.dial.shownLevel(), 0.4);
}

TEST(Dial, ArrowKeysStepTwoPercentFromTheReading)
{
    struct Case {
        std::optional<double> fraction;
        int key;
        std::optional<double> sent;
    };
    // Steps are held within 0 and 1: 0.99 + 0.02 gives 1 and 0.01 - 0.02 gives 0. Without a
    // reading there is nothing to step from, so the key reports nothing.
    const Case cases[] = {
        {0.99, Qt::Key_Right, 1.0},
        {0.01, Qt::Key_Left, 0.0},
        {0.5, Qt::Key_Up, 0.52},
        {0.5, Qt::Key_Down, 0.48},
        {std::nullopt, Qt::Key_Right, std::nullopt},
    };
    for (const Case& c : cases) {
        Adjustable a(c.fraction);
        a.key(c.key);
        if (c.sent) {
            ASSERT_EQ(a.levels.size(), 1u);
            EXPECT_NEAR(a.levels.front(), *c.sent, 1e-12);
        } else {
            EXPECT_TRUE(a.levels.empty());
        }
    }
}

TEST(Dial, AccessibilityReadsAndAdjustsTheLevel)
{
    Adjustable a(0.4);
    // Qt keeps this interface in its own cache, so the test must not delete it.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&a.dial);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Slider);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Output volume dial"));
    EXPECT_EQ(accessible->text(QAccessible::Description), QStringLiteral("40 percent"));
    ASSERT_NE(accessible->valueInterface(), nullptr);
    EXPECT_EQ(accessible->valueInterface()->currentValue().toInt(), 40);
    ASSERT_NE(accessible->actionInterface(), nullptr);
    accessible->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    accessible->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
    ASSERT_EQ(a.levels.size(), 2u);
    EXPECT_NEAR(a.levels[0], 0.45, 1e-12);
    // Each action steps 0.05 from the reading, which is still 0.4, so the decrease gives 0.35 and
    // not 0.4.
    EXPECT_NEAR(a.levels[1], 0.35, 1e-12);

    Adjustable none(std::nullopt);
    QAccessibleInterface* empty = QAccessible::queryAccessibleInterface(&none.dial);
    EXPECT_EQ(empty->text(QAccessible::Description), QStringLiteral("Unavailable"));
    // The action can still be called without a reading, but it must not invent a level.
    empty->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_TRUE(none.levels.empty());

    test::Host host;
    // Without a handler the dial is read-only: it offers no value to adjust, takes no focus and
    // puts its reading into the name.
    Dial power(
        Module::power, InstrumentReading{QStringLiteral("82%"), {}, 0.82, {}}, 80, false, false, {}, &host.window);
    Dial compact(
        Module::power, InstrumentReading{QStringLiteral("82%"), {}, 0.82, {}}, 80, true, false, {}, &host.window);
    // Widgets in a hidden window count as invisible anyway. Only once the window is shown does the
    // compact dial's state tell that it hides itself from accessibility.
    host.window.show();
    QAccessibleInterface* readOnly = QAccessible::queryAccessibleInterface(&power);
    EXPECT_EQ(readOnly->text(QAccessible::Name), title(Module::power) + QStringLiteral(", 82%"));
    EXPECT_EQ(readOnly->valueInterface(), nullptr);
    EXPECT_FALSE(readOnly->state().invisible);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(&compact)->state().invisible);
    EXPECT_EQ(power.focusPolicy(), Qt::NoFocus);
}

TEST(Dial, GraphiteNetworkWithoutLevelShowsTheStatusFaceAndTheRingShowsOnlyWithFocus)
{
    auto render = [](std::optional<double> fraction, const QString& name) {
        test::Host host(VeskFinish::graphite, ColorScheme::dark);
        Dial dial(Module::network, InstrumentReading{QStringLiteral("Home"), QStringLiteral("Wi-Fi"), fraction, {}},
            side, false, true, {}, &host.window);
        return test::render(dial, name);
    };
    // The graphite dial face draws its scale's first major tick; the status face draws none there.
    const QPointF tick(100 + 0.44 * 200 * std::cos(135 * M_PI / 180), 100 + 0.44 * 200 * std::sin(135 * M_PI / 180));
    // The tick lies at the lower left, near (37, 162), where the scale begins. Dark there means
    // the status face, bright means the dial face.
    EXPECT_LT(test::pixel(render(std::nullopt, QStringLiteral("dial-network-status")), int(tick.x()), int(tick.y()))
                  .lightness(),
        60);
    EXPECT_GT(
        test::pixel(render(0.6, QStringLiteral("dial-network-level")), int(tick.x()), int(tick.y())).lightness(), 120);

    Adjustable a(0.4, true);
    a.host.window.show();
    // A widget gets focus only in the active window, and showing the window may already have given
    // it to the dial. Focus is therefore cleared before the first image, or both images would show
    // the ring.
    QApplication::setActiveWindow(&a.host.window);
    a.dial.clearFocus();
    ASSERT_FALSE(a.dial.hasFocus());
    const QImage before = test::render(a.dial, QStringLiteral("dial-unfocused"));
    a.dial.setFocus();
    ASSERT_TRUE(a.dial.hasFocus());
    EXPECT_TRUE(a.dial.engaged());
    const QImage after = test::render(a.dial, QStringLiteral("dial-focused"));
    // The ring lies on the dial's edge, inside its square, white at 80 % over the bezel.
    const QColor ring = test::pixel(after, 100, 0);
    // Compared with the same pixel before focus, so the bezel's own brightness cannot pass for the
    // ring.
    EXPECT_GT(ring.lightness(), test::pixel(before, 100, 0).lightness() + 100);
}
