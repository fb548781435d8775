// Every view of one running round on one manual clock: built at different moments, they show the
// same second at each reading and redraw as that second changes.
#include "app/focus/CountdownTick.h"
#include "app/focus/FocusCycleController.h"
#include "app/focus/FocusExperienceView.h"
#include "app/focus/FocusFace.h"
#include "app/notch/NotchBridge.h"
#include "app/tools/timer/TimerTile.h"
#include "tests/notch/PanelFixture.h"
#include "tests/shared/design/ViewRender.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace vesk::test {
namespace {

TEST(CountdownTick, WaitsUntilTheShownSecondChanges)
{
    const struct {
        double left;
        double wait;
    } cases[] = {{1500, 1}, {1499.75, 0.75}, {0.25, 0.25}, {1, 1}, {0, 0}, {-3, 0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(CountdownTick::untilChange(c.left), c.wait) << c.left;
}

// Counts the paints a widget receives.
class Paints : public QObject {
public:
    explicit Paints(QWidget& widget) { widget.installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::Paint;
        return false;
    }
};

class Countdowns : public PanelFixture {};

TEST_F(Countdowns, EveryViewOfARoundShowsTheSameSecondAndTurnsWithIt)
{
    installPanel();
    auto* bridge = strip().findChild<NotchBridge*>();
    ASSERT_NE(bridge, nullptr);
    ASSERT_TRUE(model->focusCycle().startSingle(clock.now().adding(25 * 60)));
    settle();
    ASSERT_EQ(bridge->row(), NotchBridge::Row::timer);

    // Quarter-second steps are exact, and from these starts none lands on a whole second of the round.
    advance(0.375);
    Host tileHost;
    TimerTile tile(*model, clock, false, false, {}, &tileHost.window);
    tileHost.window.show();
    advance(0.25);
    Host focusHost;
    FocusExperienceView screen(*model, clock, nullptr, &focusHost.window);
    focusHost.window.show();
    settle();

    auto* ring = tile.findChild<QWidget*>(QStringLiteral("timer-ring"));
    auto* face = screen.findChild<FocusFace*>(QStringLiteral("focus-face"));
    // The running card's button; the idle card's is hidden.
    QWidget* button = nullptr;
    for (auto* time : screen.findChildren<QWidget*>(QStringLiteral("focus-time")))
        if (time->isVisible())
            button = time;
    ASSERT_NE(ring, nullptr);
    ASSERT_NE(face, nullptr);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(face->isVisible());
    ASSERT_TRUE(button->isVisible());
    ASSERT_TRUE(bridge->isVisible());

    const auto shown = [&] { return FocusExperienceView::time(model->focusCycle().progress()->seconds(clock.now())); };
    Paints strip(*bridge);
    QString before = shown();
    for (int step = 0; step < 16; ++step) {
        SCOPED_TRACE(step);
        const int paints = strip.count;
        advance(0.25);
        const QString now = shown();
        EXPECT_TRUE(ring->accessibleName().endsWith(QStringLiteral(", ") + now + QStringLiteral(" left")))
            << ring->accessibleName().toStdString() << " at " << now.toStdString();
        EXPECT_EQ(face->accessibleDescription(), now);
        EXPECT_EQ(button->accessibleDescription(), now);
        // The strip draws its time as it paints; it paints as the second turns and not between.
        EXPECT_EQ(strip.count > paints, now != before) << before.toStdString() << " to " << now.toStdString();
        before = now;
    }
    EXPECT_EQ(before, QStringLiteral("24:56"));
}

} // namespace
} // namespace vesk::test
