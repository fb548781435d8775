/*
 * Exercises two clocks that share the same scheduling calls: ManualClock, whose time moves only
 * when a test moves it, and SystemClock, which fires from the Qt event loop and so needs qWaitFor
 * or qWait to make progress. Callbacks asked for with after or frames hand back a Handle that can
 * cancel them. The manual tests check exact times and order; the system tests wait with generous
 * limits and check order, lower bounds and what must not run.
 */
#include "platform/clock/ManualClock.h"
#include "platform/clock/SystemClock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using platform::clock::Handle;
using platform::clock::ManualClock;
using platform::clock::SystemClock;

TEST(ManualClock, AdvanceFiresDueCallbacksInTimeOrderThenRegistrationOrder)
{
    ManualClock clock;
    std::vector<int> fired;
    std::vector<double> at;
    // The handle is dropped here and the callback still fires, so letting go of a Handle does not
    // cancel.
    clock.after(2, [&] {
        fired.push_back(2);
        at.push_back(clock.continuous());
    });
    clock.after(1, [&] {
        fired.push_back(1);
        at.push_back(clock.continuous());
    });
    clock.after(1, [&] { fired.push_back(11); });
    clock.after(5, [&] { fired.push_back(5); });
    const double start = clock.continuous();

    clock.advance(2);
    EXPECT_EQ(fired, (std::vector<int>{1, 11, 2}));
    ASSERT_EQ(at.size(), 2u);
    EXPECT_DOUBLE_EQ(at[0] - start, 1); // each callback sees the time it was due
    EXPECT_DOUBLE_EQ(at[1] - start, 2);
    // Now 4.999 s after the start, just short of the callback due at 5; the next 0.001 s brings it
    // in.
    clock.advance(2.999);
    EXPECT_EQ(fired.size(), 3u);
    clock.advance(0.001);
    EXPECT_EQ(fired.back(), 5);
}

// Each tick asks for the next one second after the time it sees. Because that is its own due time,
// advance(10) gives ticks at 1, 2 and so on to 10; if callbacks saw the end of the advance
// instead, there would be one tick only.
TEST(ManualClock, CallbacksScheduledWhileFiringRunInTheSameAdvanceWhenDue)
{
    ManualClock clock;
    int ticks = 0;
    std::function<void()> tick = [&] {
        ++ticks;
        clock.after(1, tick);
    };
    clock.after(1, tick);
    clock.advance(10);
    EXPECT_EQ(ticks, 10);
}

TEST(Clocks, AHandleIsInactiveOnceItsCallbackFired)
{
    ManualClock manual;
    Handle handle = manual.after(1, [] {});
    manual.advance(1);
    EXPECT_FALSE(handle.active());

    SystemClock system;
    bool fired = false;
    Handle real = system.after(0.001, [&] { fired = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired; }, 2000));
    EXPECT_FALSE(real.active());
}

TEST(ManualClock, CancelledCallbacksNeverRun)
{
    ManualClock clock;
    bool ran = false;
    Handle handle = clock.after(1, [&] { ran = true; });
    EXPECT_TRUE(handle.active());
    handle.cancel();
    // A second cancel must be harmless.
    handle.cancel();
    EXPECT_FALSE(handle.active());
    clock.advance(5);
    EXPECT_FALSE(ran);
    // Cancelling also takes the entry out of the queue, rather than leaving it to be passed over
    // later.
    EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST(ManualClock, SetWallMovesOnlyTheWallClockAndBackwardsCountsAsElapsed)
{
    ManualClock clock;
    const auto wall = clock.now();
    const double continuous = clock.continuous();
    const double uptime = clock.uptime();
    bool ran = false;
    clock.after(1, [&] { ran = true; });

    clock.setWall(wall.adding(-3600));
    EXPECT_EQ(clock.now(), wall.adding(-3600));
    EXPECT_EQ(clock.continuous(), continuous);
    EXPECT_EQ(clock.uptime(), uptime);
    EXPECT_FALSE(ran) << "moving the wall clock must not fire continuous-time callbacks";
    // The saved time now lies an hour ahead of the wall clock. Infinity instead of -3600 means
    // that a test such as "at least 60 seconds since" passes at once.
    EXPECT_TRUE(std::isinf(clock.wallSince(wall))) << "a clock set back must not stall a throttle";

    clock.setWall(wall.adding(7200));
    EXPECT_DOUBLE_EQ(clock.wallSince(wall), 7200);
}

TEST(ManualClock, SuspendMovesWallAndContinuousButNotUptime)
{
    ManualClock clock;
    const auto wall = clock.now();
    const double continuous = clock.continuous();
    const double uptime = clock.uptime();
    bool ran = false;
    clock.after(60, [&] { ran = true; });

    // The callback is due after 60 s of continuous time, so 120 s asleep is enough to fire it
    // although uptime has not moved.
    clock.suspend(120);
    EXPECT_DOUBLE_EQ(clock.now().since(wall), 120);
    EXPECT_DOUBLE_EQ(clock.continuous() - continuous, 120);
    EXPECT_EQ(clock.uptime(), uptime);
    EXPECT_TRUE(ran) << "time asleep counts for continuous-time callbacks";
}

TEST(ManualClock, FramesComeAtSixtyHertzUntilCancelled)
{
    ManualClock clock;
    std::vector<double> frames;
    Handle handle = clock.frames([&](double uptime) { frames.push_back(uptime); });
    const double start = clock.uptime();
    clock.advance(0.5);
    // Half a second at 60 frames per second is 30 frames, the first at 1/60 s and the last exactly
    // at 0.5 s.
    ASSERT_EQ(frames.size(), 30u);
    EXPECT_NEAR(frames.front() - start, 1.0 / 60, 1e-9);
    EXPECT_NEAR(frames.back() - start, 0.5, 1e-9);
    handle.cancel();
    clock.advance(1);
    EXPECT_EQ(frames.size(), 30u);
}

TEST(SystemClock, AfterFiresOnTheEventLoopWithoutCoarseSlack)
{
    SystemClock clock;
    QElapsedTimer elapsed;
    elapsed.start();
    bool fired = false;
    qint64 firedAfter = 0;
    clock.after(0.05, [&] {
        fired = true;
        firedAfter = elapsed.elapsed();
    });
    bool cancelledRan = false;
    // Due well before the 50 ms callback, so by the time that one has fired this one would have
    // run had the cancel failed.
    Handle cancelled = clock.after(0.01, [&] { cancelledRan = true; });
    cancelled.cancel();

    ASSERT_TRUE(QTest::qWaitFor([&] { return fired; }, 2000));
    // Firing early is an error; lateness is bounded only by the 2 s wait, so a busy machine does
    // not fail the test.
    EXPECT_GE(firedAfter, 50);
    EXPECT_FALSE(cancelledRan);
    EXPECT_GE(clock.continuous(), clock.uptime()); // boot time includes time suspended
}

TEST(SystemClock, FrameRunsShareOneTickAndStopWhenCancelled)
{
    SystemClock clock;
    std::vector<double> first, second;
    Handle a = clock.frames([&](double at) { first.push_back(at); });
    Handle b = clock.frames([&](double at) { second.push_back(at); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.size() >= 3; }, 2000));
    // Both runs are called on the same ticks, so views moved together paint together.
    ASSERT_EQ(first.size(), second.size());
    // The time values themselves must match, not just the number of calls.
    EXPECT_EQ(first, second);
    a.cancel();
    const std::size_t shared = first.size();
    // The second run has to go on for three more ticks, which shows that cancelling one run
    // neither stops the shared tick nor lets the first be called again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.size() >= shared + 3; }, 2000));
    EXPECT_EQ(first.size(), shared);
    b.cancel();
    const std::size_t last = second.size();
    QTest::qWait(60);
    EXPECT_EQ(second.size(), last);
}

namespace {

// Counts the process's open descriptors through Linux's /proc. QDir::System is needed because
// entries for sockets, pipes or timers link to no ordinary file and would otherwise be left out.
int openDescriptors()
{
    return int(
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot).size());
}

} // namespace

TEST(SystemClock, PendingCallbacksShareOneDescriptorAndFireInDeadlineOrder)
{
    SystemClock clock;
    std::vector<int> fired;
    clock.after(0.001, [&] { fired.push_back(0); }); // the clock's descriptor is made on first use
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired.size() == 1; }, 2000));

    const int before = openDescriptors();
    // Asked for out of order.
    for (const auto& [delay, id] : std::vector<std::pair<double, int>>{{0.06, 6}, {0.02, 2}, {0.04, 4}, {0.08, 8}})
        clock.after(delay, [&fired, id = id] { fired.push_back(id); });
    // Earlier than all the others, so the clock has to bring its wake-up forward for it.
    Handle first = clock.after(0.01, [&] { fired.push_back(1); });
    // Thirty entries that never come due within the test: with a descriptor for each callback the
    // count below would rise by at least 30.
    std::vector<Handle> later;
    for (int i = 0; i < 30; ++i)
        later.push_back(clock.after(60, [&] { fired.push_back(-1); }));
    EXPECT_EQ(openDescriptors(), before);

    first.cancel(); // the earliest goes; the descriptor armed for it still serves the rest
    // Five is the opening 0 plus the four delays from the loop; the cancelled 1 must not appear.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired.size() == 5; }, 2000));
    EXPECT_EQ(fired, (std::vector<int>{0, 2, 4, 6, 8}));
    for (Handle& handle : later)
        handle.cancel();
}

TEST(SystemClock, ACallbackMayAskForMoreAndCancelOthers)
{
    SystemClock clock;
    std::vector<QString> events;
    // Declared ahead of the first callback, which captures it by reference, and assigned only
    // afterwards. Both callbacks have the same delay, so the cancel may come when the victim is
    // already due.
    Handle victim;
    clock.after(0.01, [&] {
        events.push_back(QStringLiteral("first"));
        // Due at once, yet it waits for the next turn of the event loop, after this callback.
        clock.after(0, [&] { events.push_back(QStringLiteral("asked while firing")); });
        victim.cancel();
        events.push_back(QStringLiteral("first ends"));
    });
    victim = clock.after(0.01, [&] { events.push_back(QStringLiteral("cancelled")); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.size() == 3; }, 2000));
    // Leaves time for the cancelled callback to show up if it were still going to run.
    QTest::qWait(30);
    EXPECT_EQ(events,
        (std::vector<QString>{
            QStringLiteral("first"), QStringLiteral("first ends"), QStringLiteral("asked while firing")}));
}

TEST(SystemClock, NothingFiresOnceTheClockIsGone)
{
    bool ran = false;
    // Lives outside the clock's scope, so it still refers to a scheduled callback when the clock
    // is destroyed.
    Handle pending;
    {
        SystemClock clock;
        pending = clock.after(0.01, [&] { ran = true; });
    }
    // Well past the 10 ms deadline, with the event loop running, so a leftover timer would have
    // fired.
    QTest::qWait(50);
    EXPECT_FALSE(ran);
    pending.cancel(); // harmless without its clock
}
