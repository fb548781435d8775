/*
 * Checks how animated values are computed over time and how they reach a view. A timing turns
 * seconds into progress and keyframes turn seconds into a value; both are asked directly. The
 * animator asks a clock for frames or a timer, computes the value for the current moment and hands
 * it to a callback. The manual clock moves only when a test advances it, so the number of samples
 * and their times can be stated. A run's id is needed to cancel it, and 0 means that nothing was
 * left running.
 */
#include "platform/clock/ManualClock.h"
#include "shared/design/Animation.h"
#include "tests/shared/design/ViewRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace vesk;

TEST(Timing, CurvesRunFromStartToEndOverTheirDuration)
{
    // Progress takes seconds, not a fraction: 1 s of 2 s is 0.5. Times before the start or after
    // the end are held at 0 and 1.
    const Timing linear = Timing::linear(2);
    EXPECT_DOUBLE_EQ(linear.progress(1), 0.5);
    EXPECT_DOUBLE_EQ(linear.progress(-1), 0);
    EXPECT_DOUBLE_EQ(linear.progress(3), 1);
    // Ease in starts slow, ease out starts fast, ease in-out is symmetric about its middle.
    EXPECT_LT(Timing::easeIn(1).progress(0.25), 0.25);
    EXPECT_GT(Timing::easeOut(1).progress(0.25), 0.25);
    EXPECT_NEAR(Timing::easeInOut(1).progress(0.5), 0.5, 1e-6);
    EXPECT_NEAR(Timing::easeInOut(1).progress(0.2) + Timing::easeInOut(1).progress(0.8), 1, 1e-6);
    // A delay holds the start, then runs the same course.
    const Timing late = Timing::easeOut(0.8).delayed(0.15);
    // The duration includes the delay, 0.15 + 0.8. At 0.35 s the delayed curve therefore stands
    // where the plain one stands at 0.35 - 0.15 = 0.2 s.
    EXPECT_DOUBLE_EQ(late.duration(), 0.95);
    EXPECT_EQ(late.progress(0.15), 0);
    EXPECT_DOUBLE_EQ(late.progress(0.35), Timing::easeOut(0.8).progress(0.2));
    EXPECT_EQ(late.progress(0.95), 1);
}

TEST(Timing, SpringsOvershootWhenUnderdampedAndSettle)
{
    // The arguments are response and damping. Damping below 1 overshoots; at 0.5 a spring
    // theoretically peaks near 1.16, so 1.05 leaves room for the sampling step.
    const Timing bouncy = Timing::spring(0.5, 0.5);
    double peak = 0;
    for (double t = 0; t < bouncy.duration(); t += 0.005)
        peak = std::max(peak, bouncy.progress(t));
    EXPECT_GT(peak, 1.05);
    // A spring only approaches its target, so the end of its duration must give exactly 1 or the
    // animated value would stop just short.
    EXPECT_DOUBLE_EQ(bouncy.progress(bouncy.duration()), 1);

    const Timing critical = Timing::spring(0.5, 1);
    for (double t = 0; t < critical.duration(); t += 0.005)
        EXPECT_LE(critical.progress(t), 1.0);
    // A quicker response settles sooner.
    EXPECT_LT(Timing::spring(0.3, 0.8).duration(), Timing::spring(0.6, 0.8).duration());
    // Critical damping follows 1 - exp(-wt)(1 + wt) with w = 2 pi / response. Here response and
    // time are both 0.5, so wt is 2 pi and the progress about 0.986.
    EXPECT_NEAR(critical.progress(0.5), 1 - std::exp(-2 * M_PI) * (1 + 2 * M_PI), 1e-9);
}

TEST(Keyframes, FourWaysBetweenTheValues)
{
    // The last argument places the values in time: 0.06 is half-way to the key at 0.12, 0.5 lies
    // on the flat stretch, and 0.955 is half-way from 0.91 to 1.
    const Keyframes linear({0, 1, 1, 0}, 1, Keyframes::Mode::linear, {0, 0.12, 0.91, 1});
    EXPECT_NEAR(linear.value(0.06), 0.5, 1e-9);
    EXPECT_NEAR(linear.value(0.5), 1, 1e-9);
    EXPECT_NEAR(linear.value(0.955), 0.5, 1e-9);

    // Each of the three values is held for an equal third of the 3 s, with no blending.
    const Keyframes discrete({0, 1, 2}, 3, Keyframes::Mode::discrete);
    EXPECT_EQ(discrete.value(0.5), 0);
    EXPECT_EQ(discrete.value(1.5), 1);
    EXPECT_EQ(discrete.value(2.9), 2);

    // Paced: equal speed, so a long step takes longer than a short one.
    const Keyframes paced({0, 3, 4}, 4, Keyframes::Mode::paced);
    // The whole distance of 4 in 4 s makes one unit a second, so 3 is reached at 3 s. Equal time
    // for each step would reach it at 2 s already.
    EXPECT_NEAR(paced.value(3), 3, 1e-9);
    EXPECT_NEAR(paced.value(2), 2, 1e-9);

    // Cubic passes through every value and moves smoothly between them.
    const Keyframes cubic({0, 1, 0}, 2, Keyframes::Mode::cubic);
    EXPECT_NEAR(cubic.value(0), 0, 1e-9);
    EXPECT_NEAR(cubic.value(1), 1, 1e-9);
    EXPECT_NEAR(cubic.value(2), 0, 1e-9);
    // A straight line would give exactly 0.5 here; the curve runs above it.
    EXPECT_GT(cubic.value(0.5), 0.5);
}

TEST(Animator, AppliesOnEveryFrameUntilTheEndThenStops)
{
    platform::clock::ManualClock clock;
    Animator animator(clock);
    std::vector<double> seen;
    int done = 0;
    const int id = animator.animate(
        10, 20, Timing::linear(0.1), [&](double v) { seen.push_back(v); }, [&] { ++done; });
    EXPECT_TRUE(animator.isRunning(id));
    // The start value is applied inside the call, before the clock moves, so a view does not show
    // a stale value until the first frame.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_DOUBLE_EQ(seen.front(), 10);
    // Three frames of 1/60 s make 0.05 s, and the small extra puts the clock just past that
    // boundary. One frame moves the value by 10 / 6, which is the tolerance below.
    clock.advance(0.05 + 1e-9);
    EXPECT_NEAR(seen.back(), 15, 10.0 / 6.0 + 1e-6); // within one frame of the half-way value
    clock.advance(0.1);
    EXPECT_DOUBLE_EQ(seen.back(), 20);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(animator.idle());
    const std::size_t frames = seen.size();
    clock.advance(1);
    EXPECT_EQ(seen.size(), frames); // no frames once idle

    // Cancelled: stays where it was and does not report done.
    double last = 0;
    const int cancelled = animator.animate(
        0, 1, Timing::linear(1), [&](double v) { last = v; }, [&] { ++done; });
    clock.advance(0.5);
    animator.cancel(cancelled);
    const double at = last;
    clock.advance(1);
    EXPECT_DOUBLE_EQ(last, at);
    EXPECT_EQ(done, 1);
}

TEST(Animator, UnderReduceMotionJumpsToTheEnd)
{
    platform::clock::ManualClock clock;
    bool reduce = true;
    Animator animator(clock, [&] { return reduce; });
    std::vector<double> seen;
    int done = 0;
    // With reduced motion the end value and the completion come within the call, and 0 is returned
    // because there is no run to cancel. Keyframes jump to their last value, 3.
    EXPECT_EQ(animator.animate(
                  0, 5, Timing::spring(), [&](double v) { seen.push_back(v); }, [&] { ++done; }),
        0);
    EXPECT_EQ(animator.play(Keyframes({1, 2, 3}, 1), [&](double v) { seen.push_back(v); }), 0);
    EXPECT_EQ(seen, (std::vector<double>{5, 3}));
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(animator.idle());
}

TEST(Animator, FollowsTheReduceMotionOfItsViewsWindow)
{
    platform::clock::ManualClock clock;
    test::Host host;
    QWidget view(&host.window);
    Animator animator(clock, ViewEnvironment::reduceMotionOf(&view));
    double last = -1;
    EXPECT_NE(animator.animate(0, 1, Timing::easeOut(0.3), [&](double v) { last = v; }), 0);
    EXPECT_EQ(last, 0);
    // The setting is read when a run starts, not when the animator is made, so the same animator
    // now jumps. The clock never moves here, so the first run contributes only its start value.
    host.desktop.setReduceMotion(true);
    EXPECT_EQ(animator.animate(0, 1, Timing::easeOut(0.3), [&](double v) { last = v; }), 0);
    EXPECT_EQ(last, 1);
}

TEST(Animator, RepeatsALoopUntilCancelled)
{
    platform::clock::ManualClock clock;
    bool reduce = false;
    Animator animator(clock, [&] { return reduce; });
    double last = -1;
    const double start = clock.uptime();
    const int id = animator.repeat(Keyframes({0, 10}, 1), [&](double v) { last = v; });
    ASSERT_NE(id, 0);
    // Frames fall every 1/60 s, so a value is within one frame's step of the ideal one.
    const double step = 10.0 / 60.0 + 1e-6;
    // These moments keep clear of the loop's seam, where one frame's lag would turn a value near 0
    // into one near 10. The last one checks that many rounds do not add up to a drift.
    for (double at : {0.25, 1.25, 2.75, 10.25}) {
        // The clock advances by a difference, so the time already spent is taken off.
        clock.advance(at - (clock.uptime() - start));
        EXPECT_NEAR(last, 10 * (at - std::floor(at)), step) << at;
    }
    EXPECT_TRUE(animator.isRunning(id));
    animator.cancel(id);
    EXPECT_EQ(clock.frameCount(), 0u);

    reduce = true;
    EXPECT_EQ(animator.repeat(Keyframes({0, 10}, 1), [&](double v) { last = v; }), 0);
    EXPECT_EQ(last, 10);
    EXPECT_TRUE(animator.idle());
}

// Quick paced loops of one clock share one timer, so views that move together repaint together: each
// is sampled on every whole number of shared ticks nearest its interval.
TEST(Animator, QuickPacedLoopsAreSampledTogetherOnOneTimer)
{
    platform::clock::ManualClock clock;
    Animator wave(clock);
    Animator record(clock);
    std::vector<double> waveAt;
    std::vector<double> recordAt;
    const int waving = wave.repeat(
        Keyframes({0, 1}, 1), [&](double) { waveAt.push_back(clock.uptime()); }, 1.0 / 30);
    clock.advance(0.01); // joined apart, sampled together
    const int turning = record.repeat(
        Keyframes({0, 1}, 20), [&](double) { recordAt.push_back(clock.uptime()); }, 1.0 / 19);
    EXPECT_EQ(clock.pendingCount(), 1u);
    // Drops the start values given on joining, so the counts cover one second of ticks only.
    waveAt.clear();
    recordAt.clear();
    clock.advance(1);
    EXPECT_EQ(waveAt.size(), 30u);
    // The shared tick is 1/30 s. An interval of 1/19 s is about 1.58 ticks, which rounds to 2,
    // hence 15 samples a second and not 19.
    EXPECT_EQ(recordAt.size(), 15u);
    for (const double at : recordAt)
        EXPECT_NE(std::find(waveAt.begin(), waveAt.end(), at), waveAt.end()) << at;

    wave.cancel(waving);
    clock.advance(1);
    EXPECT_EQ(recordAt.size(), 30u) << "the other loop keeps its pace";
    record.cancel(turning);
    EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST(Animator, APacedLoopIsSampledOnItsOwnIntervalBesideFramedRuns)
{
    platform::clock::ManualClock clock;
    Animator animator(clock);
    std::vector<double> paced;
    double framed = -1;
    const double start = clock.uptime();
    const int id = animator.repeat(
        Keyframes({0, 10}, 1), [&](double v) { paced.push_back(v); }, 0.25);
    ASSERT_NE(id, 0);
    EXPECT_EQ(clock.frameCount(), 0u) << "a paced loop alone never asks for frames";
    const int other = animator.animate(0, 1, Timing::linear(0.5), [&](double v) { framed = v; });
    EXPECT_EQ(clock.frameCount(), 1u);

    // Stops between the fifth sample at 1 s and the next at 1.25 s. The framed run ended at 0.5 s.
    clock.advance(1.1 - (clock.uptime() - start));
    // The start value, then one sample each quarter second, wrapping at the loop's end.
    EXPECT_EQ(paced, (std::vector<double>{0, 2.5, 5, 7.5, 0}));
    EXPECT_EQ(framed, 1);
    EXPECT_FALSE(animator.isRunning(other));
    EXPECT_EQ(clock.frameCount(), 0u) << "the framed run ended, the paced one needs no frames";

    animator.cancel(id);
    EXPECT_TRUE(animator.idle());
    EXPECT_EQ(clock.pendingCount(), 0u);
    clock.advance(1);
    EXPECT_EQ(paced.size(), 5u);
}
