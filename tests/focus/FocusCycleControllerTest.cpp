// The running state of the focus cycle controller: pause and resume, settling a passed deadline, and
// the seconds and share done that the strip's timer and the timer tile read.
#include "app/focus/FocusCycleController.h"

#include "tests/focus/FocusFixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace vesk;

namespace {

// The reference is bound while the fixture is constructed, so the controller exists before a test
// body runs and the body can connect to it at once. It hides the member of the same name in the
// base fixture, which the transition tests use as an owning pointer.
struct FocusCycle : test::FocusFixture {
    FocusCycleController& focus = make();

    // The timer takes a moment, not a length, so the minutes are added to the manual clock's
    // present: 10 becomes now plus 600 seconds. A failed assertion here returns from the helper
    // alone; the calling test carries on.
    void startMinutes(double minutes, const std::optional<QString>& name = std::nullopt)
    {
        ASSERT_TRUE(focus.startSingle(clock.now().adding(minutes * 60), name));
    }
};

} // namespace

TEST_F(FocusCycle, ASingleTimerIsAOneRoundFocusSegmentThatCountsDown)
{
    startMinutes(10, QStringLiteral("Studio"));
    ASSERT_TRUE(focus.progress());
    const FocusProgress& p = *focus.progress();
    EXPECT_EQ(p.stage, FocusStage::focus);
    EXPECT_TRUE(p.single);
    EXPECT_FALSE(p.isTimer());
    EXPECT_EQ(p.name, QStringLiteral("Studio"));
    EXPECT_EQ(p.deadline, clock.now().adding(600));
    EXPECT_EQ(p.segmentStart, clock.now());
    // The queries take the moment as an argument, so the clock need not move: 150 of 600 seconds
    // gone leaves 450 and a share done of 150 / 600 = 0.25.
    EXPECT_DOUBLE_EQ(p.seconds(clock.now().adding(150)), 450);
    EXPECT_DOUBLE_EQ(p.fraction(clock.now().adding(150)), 0.25);
    EXPECT_DOUBLE_EQ(p.seconds(clock.now().adding(700)), 0) << "never below zero past the deadline";
    EXPECT_DOUBLE_EQ(p.fraction(clock.now().adding(700)), 1);
    ASSERT_TRUE(focus.session());
    EXPECT_EQ(focus.session()->deskName, QStringLiteral("Studio"));
}

TEST_F(FocusCycle, PausingKeepsTheSecondsLeftAndResumingCountsThemFromThen)
{
    startMinutes(10);
    QSignalSpy changes(&focus, &FocusCycleController::progressChanged);
    clock.advance(240);
    focus.pause();
    ASSERT_TRUE(focus.progress());
    EXPECT_FALSE(focus.progress()->deadline);
    EXPECT_FALSE(focus.progress()->segmentStart);
    EXPECT_TRUE(focus.progress()->paused());
    // 600 seconds less the 240 that ran. With the deadline gone, this stored number is what
    // carries the countdown across the pause.
    EXPECT_DOUBLE_EQ(focus.progress()->remaining, 360);
    EXPECT_EQ(told.back(), std::nullopt) << "a paused segment is no session";
    EXPECT_EQ(focus.reading().value, QStringLiteral("6:00"));
    EXPECT_EQ(focus.reading().detail, QStringLiteral("Focus · round 1 of 1 · paused"));

    focus.pause(); // nothing counts down: nothing changes
    EXPECT_EQ(changes.count(), 1);

    clock.advance(3600); // a paused timer never ends
    EXPECT_TRUE(ended.empty());
    ASSERT_TRUE(focus.progress());

    focus.resume();
    // The hour spent paused costs nothing: the 360 seconds kept at the pause are laid out again
    // from the present, and the segment start moves with them.
    EXPECT_EQ(focus.progress()->deadline, clock.now().adding(360));
    EXPECT_EQ(focus.progress()->segmentStart, clock.now());
    ASSERT_TRUE(told.back());
    EXPECT_EQ(told.back()->end, clock.now().adding(360));
    focus.resume(); // already counting
    // One signal for the first pause and one for the first resume; the repeated calls add none.
    EXPECT_EQ(changes.count(), 2);

    clock.advance(360);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_FALSE(focus.progress());
    EXPECT_EQ(focus.reading().detail, QStringLiteral("Ready"));
}

TEST_F(FocusCycle, ADeadlinePassedInSleepIsSettledAndReportedOnlyWithinTheGrace)
{
    struct Case {
        const char* what;
        double asleep; // seconds past the deadline at wake
        bool reported;
    };
    for (const Case& c : {Case{"woke just in time", 120, true}, Case{"woke an hour late", 3600, false}}) {
        SCOPED_TRACE(c.what);
        // Both cases run on the same controller, so the end reported in the first must not count
        // in the second.
        ended.clear();
        startMinutes(5);
        // Copied before settling, because the progress that holds it is gone afterwards.
        const Date deadline = *focus.progress()->deadline;
        // The wall clock alone moves, as when the deadline task has not fired yet at wake.
        clock.setWall(deadline.adding(c.asleep));
        // Settles by the wall clock. The run is over either way; lateness decides whether the end
        // is told, and 120 seconds still counts as in time while 3600 does not.
        focus.reconcile();
        EXPECT_FALSE(focus.progress());
        ASSERT_EQ(ended.size(), c.reported ? 1u : 0u);
        if (c.reported) {
            EXPECT_EQ(ended.front().deadline, deadline) << "the callback sees the segment as it ended";
        }
        // 400 seconds outlast the 300 the segment was started with, so a task armed for it would
        // have come due by now.
        clock.advance(400); // the old deadline task finds nothing to settle
        EXPECT_EQ(ended.size(), c.reported ? 1u : 0u);
    }
}

TEST_F(FocusCycle, ReconcilingBeforeTheDeadlineChangesNothing)
{
    startMinutes(5);
    // A copy, not a reference, so the comparison below is with the state from before the call.
    const auto before = focus.progress();
    focus.reconcile();
    EXPECT_EQ(focus.progress(), before);
    EXPECT_TRUE(ended.empty());
}

TEST_F(FocusCycle, AListenerThatEndsTheRunWhileToldOfItsEndIsNotUndone)
{
    // The listener runs inside the controller's own settling, between crediting the time and
    // moving on to the break. After the signal the controller has to notice that the run was
    // stopped instead of going on with the segment it held.
    QObject::connect(&focus, &FocusCycleController::segmentEnded, &focus, [this](const FocusProgress&) {
        // The ended round's time is already in the journal, and the break has not begun yet.
        EXPECT_DOUBLE_EQ(focus.journal().today(clock.now(), CalendarContext::current()).seconds, 25 * 60);
        EXPECT_EQ(focus.progress()->stage, FocusStage::focus);
        focus.stop();
    });
    ASSERT_TRUE(focus.startCycle());
    clock.advance(25 * 60);
    EXPECT_FALSE(focus.progress()) << "the stop stands; no break follows";
    EXPECT_EQ(ended.size(), 1u);
    const FocusDay day = focus.journal().today(clock.now(), CalendarContext::current());
    EXPECT_DOUBLE_EQ(day.seconds, 25 * 60) << "credited once";
    // The seconds are credited before the signal and the finished round is counted after it, so
    // stopping in between leaves 1500 seconds and no completed round.
    EXPECT_EQ(day.completed, 0) << "a round stopped before it was counted";
}

TEST(FocusProgressLength, TheSegmentLengthIsTheTotalElseTheStagesPlan)
{
    struct Case {
        FocusStage stage;
        std::optional<double> total;
        double expected;
    };
    // A total of 90 is used as it is. Zero and an absent total both fall back to the default plan,
    // where the stage picks 25 minutes for focus or 5 for rest.
    for (const Case& c : {Case{FocusStage::focus, 90.0, 90}, Case{FocusStage::focus, 0.0, 25 * 60},
             Case{FocusStage::rest, std::nullopt, 5 * 60}, Case{FocusStage::focus, std::nullopt, 25 * 60}}) {
        FocusProgress p;
        p.stage = c.stage;
        p.total = c.total;
        p.remaining = c.expected / 2;
        EXPECT_DOUBLE_EQ(p.length(), c.expected);
        // No deadline is set, so the share comes from the stored remainder and the date passed in
        // plays no part: with a total of 90 and 45 remaining, (90 - 45) / 90 = 0.5.
        EXPECT_DOUBLE_EQ(p.fraction(Date{}), 0.5) << "measured against the length while paused";
    }
    FocusProgress none;
    none.plan.minutes = 0;
    EXPECT_DOUBLE_EQ(none.fraction(Date{}), 0) << "a zero length gives zero, not a division by it";
}
