/*
 * Checks a probe widget that tells whether it can be seen. A fixture stacks the probe in a view in
 * a window and settles it. Each test then changes one condition, such as a covered window, a
 * hidden ancestor or a clip, runs the event loop and reads visible(). The loop has to run first
 * because the probe only evaluates there, not at the change itself.
 */
#include "app/music/MusicWindowVisibility.h"
#include "platform/windows/SimulatedWindows.h"
#include "shared/design/Accessibility.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace vesk;

namespace {

// Members are destroyed in reverse order, so each child widget goes before its parent. In another
// order a parent QWidget would delete a child that is a member and not on the heap.
struct Probed {
    platform::windows::SimulatedWindows windows;
    QWidget window;
    QWidget view{&window};
    MusicWindowVisibility probe{windows, false, &view};

    Probed()
    {
        window.resize(200, 100);
        view.setGeometry(0, 0, 200, 100);
        probe.setGeometry(0, 0, 200, 100);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Runs the evaluations queued by the setup, so signal counts in the tests start from a
        // settled state.
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST(MusicWindowVisibility, TriggersWithinOneTurnGiveOneEvaluationThatWritesOnlyAChange)
{
    Probed p;
    ASSERT_TRUE(p.probe.visible());
    EXPECT_TRUE(p.probe.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(hiddenFromAccessibility(p.probe));
    QSignalSpy reports(&p.probe, &MusicWindowVisibility::reported);
    QSignalSpy changes(&p.probe, &MusicWindowVisibility::visibleChanged);
    // The widths run from 100 to 109, so every pass is a real change of size and a trigger of its
    // own.
    for (int i = 0; i < 10; ++i)
        p.probe.resize(100 + i, 50);
    EXPECT_EQ(reports.count(), 0); // deferred to the loop
    QCoreApplication::processEvents();
    EXPECT_EQ(reports.count(), 1);
    EXPECT_EQ(changes.count(), 0); // still true: nothing written
    QCoreApplication::processEvents();
    EXPECT_EQ(reports.count(), 1);
}

TEST(MusicWindowVisibility, ACoveredWindowAHiddenAncestorOrAnEmptyClipMeanNotVisible)
{
    Probed p;
    struct Case {
        const char* name;
        std::function<void()> hide;
        std::function<void()> show;
    };
    // Each show undoes its hide, because the next case starts from a visible probe. The view is
    // 100 high and covers rows 0 to 99, so at y = 100 nothing of the probe is left, while at y =
    // 99 one row is.
    const std::vector<Case> cases{
        {"covered window", [&] { p.windows.setSeen(p.window, false); },
            [&] { p.windows.setSeen(p.window, std::nullopt); }},
        {"hidden ancestor", [&] { p.view.hide(); }, [&] { p.view.show(); }},
        {"hidden probe", [&] { p.probe.hide(); }, [&] { p.probe.show(); }},
        {"moved outside its parent", [&] { p.probe.move(0, 100); }, [&] { p.probe.move(0, 99); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.hide();
        QCoreApplication::processEvents();
        EXPECT_FALSE(p.probe.visible());
        c.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(p.probe.visible());
    }

    // Moved to another window, it follows that one alone.
    QWidget other;
    other.resize(50, 50);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    // Changing the parent hides a QWidget, so the probe needs its own show() afterwards.
    p.probe.setParent(&other);
    p.probe.setGeometry(0, 0, 50, 50);
    p.probe.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(p.probe.visible());
    p.windows.setSeen(p.window, false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(p.probe.visible());
    p.windows.setSeen(other, false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(p.probe.visible());
    // The second window is destroyed before the fixture and would delete the probe as its child.
    p.probe.setParent(&p.view); // the fixture owns it
}
