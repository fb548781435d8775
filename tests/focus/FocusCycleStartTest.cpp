/*
 * Starting a run and the limits on what may start are checked here. The fixture tests make a
 * controller on the manual clock, start a cycle or a plain timer and read the resulting progress,
 * then try further starts that must be refused while it runs. The other tests need no controller:
 * they put plans at and just past their limits, and turn seconds into the text of a countdown.
 */
#include "app/focus/FocusCycleController.h"
#include "app/focus/FocusExperienceView.h"

#include "tests/focus/FocusFixture.h"

#include <gtest/gtest.h>

#include <limits>

using namespace vesk;

using FocusCycleStart = test::FocusFixture;

TEST_F(FocusCycleStart, StartsRoundOneOfThePlanOnlyWhileIdle)
{
    FocusCycleController& focus = make();
    int changes = 0;
    QObject::connect(&focus, &FocusCycleController::changed, &focus, [&] { ++changes; });
    ASSERT_TRUE(focus.startCycle());
    const FocusProgress& p = *focus.progress();
    EXPECT_FALSE(p.single);
    EXPECT_EQ(p.stage, FocusStage::focus);
    EXPECT_EQ(p.round, 1);
    EXPECT_EQ(p.plan, FocusPlan{});
    EXPECT_EQ(p.segmentStart, clock.now());
    EXPECT_EQ(p.deadline, clock.now().adding(25 * 60));
    EXPECT_EQ(p.remaining, 25 * 60);
    EXPECT_FALSE(p.waiting);
    EXPECT_EQ(changes, 1);
    // Something runs: neither a second cycle nor a single timer starts.
    EXPECT_FALSE(focus.startCycle());
    // The moment asked for is valid in itself; the running cycle is what rules it out.
    EXPECT_FALSE(focus.startSingle(clock.now().adding(60)));
    EXPECT_EQ(changes, 1);
}

TEST(FocusPlanLimits, OnlyPlansWithinTheRangesAreValid)
{
    struct Case {
        FocusPlan plan;
        bool valid;
    };
    // The numbers are focus minutes, break minutes and rounds. The first two rows sit on the lower
    // and upper ends, 1 to 180, 1 to 60 and 1 to 8; the others move one number a single step
    // outside.
    const Case cases[] = {{{1, 1, 1, false}, true}, {{180, 60, 8, true}, true}, {{0, 5, 4, false}, false},
        {{181, 5, 4, false}, false}, {{25, 0, 4, false}, false}, {{25, 61, 4, false}, false},
        {{25, 5, 0, false}, false}, {{25, 5, 9, false}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(c.plan.valid(), c.valid) << c.plan.minutes << " " << c.plan.breakMinutes << " " << c.plan.rounds;
}

TEST(FocusTime, RoundsSecondsUpWithoutAnHourField)
{
    // A started second counts whole, so 59.001 becomes 60 and shows 1:00. Minutes simply grow past
    // 59: 93600 / 60 gives 1560:00. Negative, infinite and undefined lengths read as zero.
    const std::pair<double, const char*> cases[] = {{90, "1:30"}, {0.2, "0:01"}, {0, "0:00"}, {-3, "0:00"},
        {4500, "75:00"}, {59.001, "1:00"}, {59.5, "1:00"}, {3600, "60:00"}, {5999, "99:59"}, {93600, "1560:00"},
        {std::numeric_limits<double>::quiet_NaN(), "0:00"}, {std::numeric_limits<double>::infinity(), "0:00"}};
    for (auto [seconds, text] : cases)
        EXPECT_EQ(FocusExperienceView::time(seconds), QString::fromUtf8(text)) << seconds;
}

TEST_F(FocusCycleStart, APlainTimerRunsItsMinutesAsOneSegmentOnlyWithinItsRange)
{
    FocusCycleController& focus = make();
    for (int refused : {0, 181, -5})
        EXPECT_FALSE(focus.startTimer(refused)) << refused;
    EXPECT_FALSE(focus.progress());

    ASSERT_TRUE(focus.startTimer(180));
    const FocusProgress& p = *focus.progress();
    EXPECT_TRUE(p.isTimer());
    EXPECT_TRUE(p.single);
    // The timer carries its own plan of 180 minutes and one round, so no break follows it.
    EXPECT_EQ(p.plan, (FocusPlan{180, 5, 1, false}));
    EXPECT_EQ(p.deadline, clock.now().adding(180 * 60));
    EXPECT_EQ(p.total, 180 * 60);
    EXPECT_EQ(p.name, QStringLiteral("Timer"));
    EXPECT_FALSE(focus.startTimer(1)); // something runs
    EXPECT_FALSE(focus.startCycle());

    // It ends with its one segment, and a timer of one minute is allowed too.
    clock.advance(180 * 60);
    EXPECT_FALSE(focus.progress());
    EXPECT_TRUE(focus.startTimer(1));
}
