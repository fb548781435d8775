/*
 * Tests how MusicSpectrum turns registered views into a running loop that looks up the player,
 * shares one frame file with another program and derives its state and levels. Whoever publishes
 * in the file makes the tap, and the other one copies the published levels. Advancing the clock
 * runs the loop's ticks, and draining control does the tap work they queued, so a result shows up
 * one tick later. The tests play the other program by writing the file through FrameFile, and the
 * music by cycling the simulated taps.
 */
#include "app/music/MusicSpectrum.h"

#include "app/music/SpectrumExchange.h"
#include "app/shell/readings/AudioHardware.h"
#include "platform/audio/SimulatedAudio.h"
#include "platform/audio/SimulatedProcessTaps.h"
#include "platform/clock/ManualClock.h"
#include "platform/executor/QueuedExecutor.h"
#include "shared/VeskSnapshot.h"
#include "tests/music/FrameFile.h"
#include "tests/music/Tone.h"

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <unistd.h>

namespace vesk::test {

namespace {

using State = MusicSpectrum::State;
using platform::audio::SimulatedProcessTaps;
// Used both as the pid and, cast to an ObjectID, as the process a tap is expected on. The fixture
// also adds player + 1, for tests that change the player.
constexpr qint32 player = 4242;

class MusicSpectrumTest : public ::testing::Test {
protected:
    MusicSpectrumTest()
    {
        taps.addProcess(player);
        taps.addProcess(player + 1);
        output = audio.addDevice(QStringLiteral("a"), QStringLiteral("A"));
        audio.setDefaultOutput(output);
    }

    std::unique_ptr<MusicSpectrum> make()
    {
        // The lookup reads running at the time of the call, so a test starts, pauses or quits the
        // player by changing that member.
        return std::make_unique<MusicSpectrum>(
            MusicSpectrum::Platform{clock, hardware, taps, control, [this](MusicSource source) {
                                        ++lookups;
                                        lookedUp = source;
                                        return running;
                                    }});
    }

    // Moves the clock by whole ticks, running the tap's control work after each.
    void ticks(int count = 1)
    {
        // The drain follows each advance because a tick only queues tap work. A tap asked for in
        // one tick exists after the drain and is noticed by the next tick.
        for (int i = 0; i < count; ++i) {
            clock.advance(0.05);
            control.drain();
        }
    }
    // The other program publishing before each tick, 0.01 s before it.
    void ticksWhileOtherPublishes(int count, qint32 forPlayer, qint32 state, float level)
    {
        for (int i = 0; i < count; ++i) {
            // The heartbeat is dated 0.04 s ahead and the tick comes at 0.05 s, so the tick finds
            // it 0.01 s old, well within the second a publisher may be silent.
            file.publish(otherLiveProcess(), forPlayer, clock.uptime() + 0.04, state, level);
            ticks();
        }
    }
    // Registers a view; the first tick comes at once.
    void show(MusicSpectrum& spectrum, MusicSource source = MusicSource::appleMusic)
    {
        // Advancing by zero runs the tick that is already due without moving time, so later tick
        // counts start from the moment of registration.
        spectrum.observe(viewA, true, source);
        clock.advance(0);
        control.drain();
    }
    // The tone has the frequency of bin 21, which the tests expect to be loudest in band 9.
    void playTone() { taps.cycle(tone(binHertz(21, 48000), 48000, 0.1, 1024)); }
    float loudest(const MusicSpectrum& spectrum) const
    {
        return *std::max_element(spectrum.levels().begin(), spectrum.levels().end());
    }

    platform::clock::ManualClock clock;
    platform::executor::QueuedExecutor control;
    SimulatedProcessTaps taps;
    platform::audio::SimulatedAudio audio;
    AudioHardware hardware{audio};
    platform::audio::ObjectID output = 0;
    // The lookup's answer, where an empty value means that the player does not run. A change is
    // noticed at the next lookup, up to a second later, so tests wait 20 ticks or more after one.
    std::optional<MusicSpectrum::Player> running = MusicSpectrum::Player{player, true, {}};
    int lookups = 0;
    std::optional<MusicSource> lookedUp;
    // Lies at the path the spectrum itself uses, so tests can read what it published and write as
    // the other program. A publisher of 0 means that nobody holds the role.
    FrameFile file{*VeskSnapshot::sibling(QStringLiteral("music-spectrum.frame"))};
    const QUuid viewA = QUuid::createUuid();
    const QUuid viewB = QUuid::createUuid();
};

} // namespace

TEST_F(MusicSpectrumTest, PublishesItsOwnTapAndReachesListening)
{
    auto spectrum = make();
    QSignalSpy states(spectrum.get(), &MusicSpectrum::stateChanged);
    spectrum->observe(viewA, true, MusicSource::spotify);
    clock.advance(0); // the first tick comes at once
    EXPECT_EQ(lookedUp, MusicSource::spotify);
    // The role is claimed and the state announced in the tick itself, while the tap still waits in
    // the control queue.
    EXPECT_EQ(spectrum->state(), State::starting);
    EXPECT_EQ(file.publisher(), qint32(::getpid()));
    EXPECT_EQ(file.player(), player);
    control.drain();
    ASSERT_EQ(taps.made().size(), 1u);
    EXPECT_EQ(taps.made().front().process, platform::audio::ObjectID(player));

    ticks();
    EXPECT_EQ(spectrum->state(), State::listening);
    playTone();
    ticks();
    EXPECT_GT(spectrum->levels()[9], 0.5f);
    EXPECT_EQ(loudest(*spectrum), spectrum->levels()[9]);
    EXPECT_EQ(states.count(), 2); // starting, listening: announced only on change
    EXPECT_EQ(taps.made().size(), 1u);
}

TEST_F(MusicSpectrumTest, WhileItsTapMakesFramesEachFrameTicksAndTheClockWaitsLonger)
{
    auto spectrum = make();
    show(*spectrum);
    ticks();
    ASSERT_EQ(spectrum->state(), State::listening);
    // Playing a tone does not move the clock, so a heartbeat equal to this time can only come from
    // a tick that the frame caused.
    const double frameAt = clock.uptime();
    playTone();
    QCoreApplication::processEvents(); // the frame's notice, queued from the audio thread
    EXPECT_GT(spectrum->levels()[9], 0.5f) << "the frame ticked at once";
    EXPECT_DOUBLE_EQ(file.heartbeat(), frameAt);

    // No further frame: the clock's tick waits 0.15 s, then comes every 0.05 s again.
    clock.advance(0.14);
    EXPECT_DOUBLE_EQ(file.heartbeat(), frameAt) << "no tick between frames";
    // Now 0.16 s after the frame: the waiting tick ran at 0.15 s and wrote that time. The next
    // advance ends at 0.21 s and runs the tick due at 0.2 s.
    clock.advance(0.02);
    EXPECT_NEAR(file.heartbeat(), frameAt + 0.15, 1e-9);
    clock.advance(0.05);
    EXPECT_NEAR(file.heartbeat(), frameAt + 0.2, 1e-9);

    // Once the last view went, a frame moves nothing.
    playTone();
    // The frame's notice is already queued when the view leaves, so the events processed below
    // deliver it to a spectrum that has stopped. It must neither tick nor publish.
    spectrum->observe(viewA, false, MusicSource::appleMusic);
    const double beat = file.heartbeat();
    QCoreApplication::processEvents();
    EXPECT_EQ(spectrum->state(), State::idle);
    EXPECT_DOUBLE_EQ(file.heartbeat(), beat);
}

// Consumers are told apart by identifier, not merely counted: removing a stranger, or the same
// view twice, must not stop the loop for a view that remains.
TEST_F(MusicSpectrumTest, StandsDownWhenTheLastConsumerGoes)
{
    struct Case {
        const char* name;
        std::vector<std::pair<QUuid, bool>> steps; // consumer, active; after the first two views
        bool runs;
    };
    const QUuid stranger = QUuid::createUuid();
    const Case cases[] = {
        {"one of two removed", {{viewA, false}}, true},
        {"both removed", {{viewA, false}, {viewB, false}}, false},
        {"removing one never added", {{stranger, false}}, true},
        {"removed twice", {{viewA, false}, {viewA, false}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto spectrum = make();
        spectrum->observe(viewA, true, MusicSource::appleMusic);
        spectrum->observe(viewB, true, MusicSource::appleMusic);
        ticks(2);
        // The tone makes the levels nonzero, so zero levels after the steps can only come from
        // standing down.
        playTone();
        ticks();
        ASSERT_EQ(spectrum->state(), State::listening);
        for (const auto& [consumer, active] : c.steps)
            spectrum->observe(consumer, active, MusicSource::appleMusic);
        control.drain();
        // A running loop keeps its next tick pending on the clock. Standing down must leave
        // nothing pending, or an idle spectrum would go on waking the program.
        EXPECT_EQ(clock.pendingCount() > 0, c.runs);
        EXPECT_EQ(taps.tapCount(), c.runs ? 1u : 0u);
        EXPECT_EQ(file.publisher(), c.runs ? qint32(::getpid()) : 0);
        EXPECT_EQ(spectrum->state(), c.runs ? State::listening : State::idle);
        EXPECT_EQ(loudest(*spectrum) == 0, !c.runs);
        // The cases share the clock, taps and frame file, so both views are withdrawn whatever the
        // steps did, and the next case starts from rest.
        spectrum->observe(viewA, false, MusicSource::appleMusic);
        spectrum->observe(viewB, false, MusicSource::appleMusic);
        control.drain();
    }
    // With nothing registered, removing a stranger still stands down.
    auto spectrum = make();
    spectrum->observe(stranger, false, MusicSource::appleMusic);
    EXPECT_EQ(clock.pendingCount(), 0u);
    EXPECT_EQ(spectrum->state(), State::idle);
}

TEST_F(MusicSpectrumTest, LooksThePlayerUpOnceASecondAndIdlesWithoutIt)
{
    running.reset();
    auto spectrum = make();
    spectrum->observe(viewA, true, MusicSource::appleMusic);
    clock.advance(0);
    // Lookups fall at 0 s and 1 s. The next one would be due at 2 s, just after these ticks end,
    // which gives two.
    ticks(39); // 1.95 s
    EXPECT_EQ(lookups, 2);
    EXPECT_EQ(spectrum->state(), State::idle);
    EXPECT_TRUE(taps.made().empty());
    EXPECT_EQ(file.publisher(), 0);

    // A new source is looked up on the next tick.
    spectrum->observe(viewA, true, MusicSource::spotify);
    ticks();
    EXPECT_EQ(lookups, 3);
    EXPECT_EQ(lookedUp, MusicSource::spotify);

    // The player starts: found within a second; it quits: idle with zero levels.
    running = MusicSpectrum::Player{player, true, {QStringLiteral("spotify")}};
    // Twenty ticks are one second, the lookup interval, so the player is found at the latest by
    // the end of them.
    ticks(20);
    playTone();
    ticks(2);
    EXPECT_EQ(spectrum->state(), State::listening);
    EXPECT_EQ(taps.made().back().programNames, QStringList{QStringLiteral("spotify")});
    running.reset();
    ticks(20);
    EXPECT_EQ(spectrum->state(), State::idle);
    EXPECT_EQ(loudest(*spectrum), 0.0f);
    EXPECT_EQ(taps.tapCount(), 0u);
}

TEST_F(MusicSpectrumTest, TurnsQuietAfterTenSecondsAtOrBelowTheThreshold)
{
    auto spectrum = make();
    // Published before the view registers, so the first tick already finds a live publisher and
    // the spectrum starts as a reader.
    file.publish(otherLiveProcess(), player, clock.uptime(), 2, 0.02f);
    show(*spectrum);
    ticksWhileOtherPublishes(199, player, 2, 0.02f); // 9.95 s after the first quiet tick
    EXPECT_EQ(spectrum->state(), State::listening);
    // Two more ticks bring the quiet time to 10.05 s. The level of 0.02 counts as quiet, while a
    // single 0.03 below ends it at once.
    ticksWhileOtherPublishes(2, player, 2, 0.02f);
    EXPECT_EQ(spectrum->state(), State::quiet);
    ticksWhileOtherPublishes(1, player, 2, 0.03f);
    EXPECT_EQ(spectrum->state(), State::listening);
    // These are 7.5 s of silence. Had the earlier quiet time been carried over, the state would
    // have turned quiet again by now.
    ticksWhileOtherPublishes(150, player, 2, 0.0f); // the count starts again
    EXPECT_EQ(spectrum->state(), State::listening);
    EXPECT_TRUE(taps.made().empty()) << "a reader makes no tap";
}

TEST_F(MusicSpectrumTest, CopiesTheOtherProgramAndTakesOverWhenItGoes)
{
    auto spectrum = make();
    file.publish(otherLiveProcess(), player, clock.uptime(), 2, 0.5f);
    show(*spectrum);
    ticksWhileOtherPublishes(3, player, 2, 0.5f);
    EXPECT_EQ(spectrum->state(), State::listening);
    EXPECT_FLOAT_EQ(spectrum->levels()[4], 0.5f);
    // Levels of another player must not be shown as this one's, so they fall to zero while the
    // other program keeps the role.
    ticksWhileOtherPublishes(3, player + 1, 2, 0.5f); // tapping another player
    EXPECT_EQ(spectrum->state(), State::starting);
    EXPECT_EQ(loudest(*spectrum), 0.0f);
    ticksWhileOtherPublishes(3, player, 3, 0.0f);
    EXPECT_EQ(spectrum->state(), State::unavailable);
    EXPECT_TRUE(taps.made().empty());

    // It stops ticking: taken over once its heartbeat is more than a second old.
    ticksWhileOtherPublishes(1, player, 2, 0.5f);
    // The last heartbeat was 0.01 s old at its own tick, and 19 ticks add 0.95 s. The one after
    // them passes the second.
    ticks(19); // 0.96 s old
    EXPECT_TRUE(taps.made().empty());
    EXPECT_EQ(spectrum->state(), State::listening);
    ticks(); // 1.01 s old
    EXPECT_EQ(taps.made().size(), 1u);
    EXPECT_EQ(spectrum->state(), State::starting);
    EXPECT_EQ(file.publisher(), qint32(::getpid()));
    ticks();
    EXPECT_EQ(spectrum->state(), State::listening);

    // Losing the role stops the own tap.
    ticksWhileOtherPublishes(1, player, 2, 0.5f);
    EXPECT_EQ(taps.tapCount(), 0u);
    // The other one resigns: this one publishes again on its next tick.
    file.set(0, qint32(0));
    ticks(2);
    EXPECT_EQ(taps.made().size(), 2u);
    EXPECT_EQ(spectrum->state(), State::listening);
}

TEST_F(MusicSpectrumTest, RebuildsTheTapForANewOutputOrPlayerAndOnRetry)
{
    auto spectrum = make();
    spectrum->observe(viewA, true, MusicSource::appleMusic);
    ticks(3);
    ASSERT_EQ(spectrum->state(), State::listening);
    ASSERT_EQ(taps.made().size(), 1u);

    audio.setDefaultOutput(audio.addDevice(QStringLiteral("b"), QStringLiteral("B")));
    ticks(25);
    EXPECT_EQ(taps.made().size(), 2u);
    // Two taps were made but one exists, so the old tap was released when the output changed.
    EXPECT_EQ(taps.tapCount(), 1u);

    // The new pid is seen at the next lookup, which 25 ticks, or 1.25 s, are sure to include.
    running->pid = player + 1;
    ticks(25);
    EXPECT_EQ(taps.made().size(), 3u);
    EXPECT_EQ(taps.made().back().process, platform::audio::ObjectID(player + 1));

    // A tap that fails stays failed until retried.
    taps.fail(SimulatedProcessTaps::Step::createTap, platform::audio::status::unspecified);
    spectrum->retry();
    EXPECT_EQ(spectrum->state(), State::idle);
    EXPECT_EQ(file.publisher(), 0);
    ticks(3);
    EXPECT_EQ(spectrum->state(), State::unavailable);
    EXPECT_EQ(loudest(*spectrum), 0.0f);
    // Two seconds pass several lookups of the same player, and none of them may start a new
    // attempt.
    ticks(40);
    EXPECT_EQ(spectrum->state(), State::unavailable);
    taps.clearFailures();
    spectrum->retry();
    ticks(3);
    EXPECT_EQ(spectrum->state(), State::listening);
}

TEST_F(MusicSpectrumTest, APlayingPlayerThatCannotBeHeardIsUnavailableNotQuiet)
{
    taps.setHearing(false);
    auto spectrum = make();
    spectrum->observe(viewA, true, MusicSource::appleMusic);
    ticks(3);
    EXPECT_EQ(spectrum->state(), State::listening);
    // A tap that hears nothing is still given some time as listening. After 23 ticks in all, 1.15
    // s, a player that claims to play counts as unavailable.
    ticks(20);
    EXPECT_EQ(spectrum->state(), State::unavailable);
    EXPECT_EQ(file.state(), 3) << "the other program sees it too";
    taps.setHearing(true);
    ticks();
    EXPECT_EQ(spectrum->state(), State::listening);

    // A paused player with no stream is silence, and turns quiet.
    running->playing = false;
    taps.setHearing(false);
    ticks(20);
    EXPECT_EQ(spectrum->state(), State::listening);
    ticks(200);
    EXPECT_EQ(spectrum->state(), State::quiet);
}

TEST_F(MusicSpectrumTest, WithoutAFrameFileIdleUntilAPlayerRunsThenUnavailable)
{
    // A directory at the frame file's path keeps the file from being opened there. The assertion
    // matters, because with a usable file the rest would prove nothing.
    ASSERT_TRUE(QDir().mkpath(*VeskSnapshot::sibling(QStringLiteral("music-spectrum.frame"))));
    running.reset();
    auto spectrum = make();
    spectrum->observe(viewA, true, MusicSource::appleMusic);
    ticks(2);
    EXPECT_EQ(spectrum->state(), State::idle);
    running = MusicSpectrum::Player{player, true, {}};
    // The missing file counts against the state only once a lookup finds a player. Without the
    // file no role can be claimed, so no tap is made.
    ticks(20);
    EXPECT_EQ(spectrum->state(), State::unavailable);
    EXPECT_TRUE(taps.made().empty());
}

} // namespace vesk::test
