/*
 * Drives the tap of a player's audio against simulated taps, a queued executor and a manual clock.
 * start() and stop() only queue work, which takes effect when the test drains the control
 * executor. Audio comes in through cycle(), and the outcome is read from snapshot(). The
 * simulation counts its taps, IO blocks and running devices, which lets the tests prove that a
 * stop or a failure leaves none behind.
 */
#include "app/music/ProcessSpectrumTap.h"

#include "platform/audio/SimulatedProcessTaps.h"
#include "platform/clock/ManualClock.h"
#include "platform/executor/QueuedExecutor.h"
#include "tests/music/Tone.h"

#include <gtest/gtest.h>

namespace vesk::test {

namespace {

using platform::audio::SimulatedProcessTaps;
using platform::audio::TapBuffer;
using platform::audio::TapFormat;
using Step = SimulatedProcessTaps::Step;
namespace status = platform::audio::status;
namespace tapformat = platform::audio::tapformat;

constexpr qint32 player = 4242;

// The tap is declared last and so is destroyed first, while the taps, executor and clock it was
// given still exist.
class ProcessSpectrumTapTest : public ::testing::Test {
protected:
    // Without this the player's process id would be unknown and every start would fail, as the "no
    // such process" case shows.
    ProcessSpectrumTapTest() { taps.addProcess(player); }

    // No tap, IO block or running device is left.
    void expectNothingLeft() const
    {
        EXPECT_EQ(taps.tapCount(), 0u);
        EXPECT_EQ(taps.ioBlockCount(), 0u);
        EXPECT_EQ(taps.runningCount(), 0u);
    }

    platform::clock::ManualClock clock;
    platform::executor::QueuedExecutor control;
    SimulatedProcessTaps taps;
    ProcessSpectrumTap tap{taps, control, clock};
};

} // namespace

TEST_F(ProcessSpectrumTapTest, StartsAPrivateUnmutedMonoTapOfThePlayer)
{
    EXPECT_EQ(tap.snapshot().status, QStringLiteral("starting"));
    tap.start(player, {QStringLiteral("mpv")});
    EXPECT_EQ(taps.tapCount(), 0u); // nothing before the control worker runs
    control.drain();
    ASSERT_EQ(taps.made().size(), 1u);
    const auto description = taps.made().front();
    EXPECT_EQ(description.process, platform::audio::ObjectID(player));
    EXPECT_EQ(description.name, QStringLiteral("Tallowmere Music Spectrum"));
    EXPECT_TRUE(description.mono);
    EXPECT_TRUE(description.isPrivate);
    EXPECT_FALSE(description.muted);
    EXPECT_EQ(description.programNames, QStringList{QStringLiteral("mpv")});
    EXPECT_EQ(taps.runningCount(), 1u);
    EXPECT_EQ(tap.snapshot().status, QStringLiteral("listening"));
    EXPECT_EQ(tap.snapshot().levels, SpectrumAnalysis::Levels{});
    EXPECT_TRUE(tap.hearsProcess());

    taps.cycle(tone(binHertz(21, 48000), 48000, 0.1, 1024));
    // The first analysis rises three quarters of the way from 0 to the settled level: 0.7615 ×
    // 0.75 = 0.571.
    EXPECT_NEAR(tap.snapshot().levels[9], 0.571, 0.005);
    taps.setHearing(false);
    EXPECT_FALSE(tap.hearsProcess());

    tap.stop();
    control.drain();
    expectNothingLeft();
    EXPECT_FALSE(tap.hearsProcess());
}

TEST_F(ProcessSpectrumTapTest, AnyFailedStepIsUnavailableWithFullTeardown)
{
    struct Case {
        const char* name;
        // Without a step no failure is injected, and the process id or the format has to make the
        // start fail.
        std::optional<Step> step;
        TapFormat format;
        qint32 pid = player;
    };
    // The accepted format. The 32-bit integer, 64-bit float and non-PCM rows each change one field
    // of it, so each shows that this field alone is enough for a refusal.
    const TapFormat good{tapformat::linearPCM, tapformat::isFloat, 32, 1, 48000};
    const Case cases[] = {
        {"no such process", std::nullopt, good, player + 1},
        {"process object", Step::processObject, good},
        {"tap", Step::createTap, good},
        {"format read", Step::tapFormat, good},
        {"IO block", Step::createIOBlock, good},
        {"start", Step::start, good},
        {"16-bit integer", std::nullopt, {tapformat::linearPCM, 0, 16, 1, 48000}},
        {"32-bit integer", std::nullopt, {tapformat::linearPCM, 0, 32, 1, 48000}},
        {"64-bit float", std::nullopt, {tapformat::linearPCM, tapformat::isFloat, 64, 1, 48000}},
        {"not linear PCM", std::nullopt, {platform::audio::fourCharCode("aac "), tapformat::isFloat, 32, 1, 48000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new simulation for each case keeps the injected failure and the counts from carrying
        // over.
        SimulatedProcessTaps failing;
        failing.addProcess(player);
        failing.setFormat(c.format);
        if (c.step)
            failing.fail(*c.step, status::unspecified);
        ProcessSpectrumTap subject(failing, control, clock);
        subject.start(c.pid);
        control.drain();
        EXPECT_EQ(subject.snapshot(),
            (ProcessSpectrumTap::Snapshot{SpectrumAnalysis::Levels{}, QStringLiteral("unavailable")}));
        EXPECT_EQ(failing.tapCount(), 0u);
        EXPECT_EQ(failing.ioBlockCount(), 0u);
        EXPECT_EQ(failing.runningCount(), 0u);
    }
}

TEST_F(ProcessSpectrumTapTest, StopRightAfterStartLeavesNothing)
{
    tap.start(player);
    // The start is still queued here. Only the end state is checked, so the worker may either skip
    // the tap or make it and take it down.
    tap.stop();
    control.drain();
    expectNothingLeft();
    // A stop followed by a new start tears down before it creates.
    tap.start(player);
    control.drain();
    tap.stop();
    ProcessSpectrumTap next(taps, control, clock);
    next.start(player);
    // The queue holds the old tap's teardown and then the new tap's start. Running just one job
    // must leave nothing, which shows that the two taps never overlap.
    control.runNext();
    expectNothingLeft();
    control.drain();
    EXPECT_EQ(taps.tapCount(), 1u);
    next.stop();
    control.drain();
    expectNothingLeft();
}

TEST_F(ProcessSpectrumTapTest, ReadsTheFirstChannelAndAnalysesEvery50Milliseconds)
{
    // Three taps on one analysis input each: mono, interleaved stereo and a zero channel count.
    const std::vector<float> mono = tone(binHertz(21, 48000), 48000, 0.1, 1024);
    std::vector<float> stereo;
    // The second channel is a constant 0.9. Mixing it in or reading it as further samples would
    // disturb the level, so the same 0.571 as for mono shows that only the first channel is used.
    for (float s : mono)
        stereo.insert(stereo.end(), {s, 0.9f});
    struct Case {
        const char* name;
        quint32 channels;
        const std::vector<float>* samples;
    };
    // A channel count of 0 has to read like mono, taking every sample.
    const Case cases[] = {{"mono", 1, &mono}, {"stereo", 2, &stereo}, {"no channel count", 0, &mono}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedProcessTaps own;
        own.addProcess(player);
        ProcessSpectrumTap subject(own, control, clock);
        subject.start(player);
        control.drain();
        own.cycle({TapBuffer{c.channels, quint32(c.samples->size() * sizeof(float)), c.samples->data()}});
        const auto first = subject.snapshot().levels;
        EXPECT_NEAR(first[9], 0.571, 0.005);

        // 0.03 s later: appended, not analysed; past 0.05 s after the first: analysed.
        clock.advance(0.03);
        own.cycle({TapBuffer{c.channels, quint32(c.samples->size() * sizeof(float)), c.samples->data()}});
        EXPECT_EQ(subject.snapshot().levels, first);
        // Now 0.051 s have passed since the first analysis, just over the 0.05 s interval.
        clock.advance(0.021);
        // This cycle must not use up the interval either, since the next one, at the same clock
        // time, is expected to analyse.
        own.cycle(std::vector<TapBuffer>{});
        EXPECT_EQ(subject.snapshot().levels, first);              // an empty cycle does nothing
        // Nothing is appended, yet the analysis that is due still runs on the samples already
        // held. The level goes from 0.571 to 0.571 + 0.1905 × 0.75, about 0.714.
        own.cycle({TapBuffer{c.channels, 3, c.samples->data()}}); // 3 bytes: no whole sample
        EXPECT_NEAR(subject.snapshot().levels[9], first[9] + (0.7615 - first[9]) * 0.75, 0.005);
        subject.stop();
        control.drain();
    }
}

} // namespace vesk::test
