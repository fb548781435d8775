#include "app/shell/readings/AudioHardware.h"
#include "platform/audio/SimulatedAudio.h"
#include "platform/audio/SimulatedProcessTaps.h"
#include "tests/panel/MusicFixture.h"

#include <gtest/gtest.h>

using namespace vesk;
using namespace vesk::test;

namespace {

// The services' spectrum on the program's taps and its one tap worker, as both programs compose it.
class SpectrumOfServices : public testing::Test, protected MusicFixture {
protected:
    void tick(double seconds, MusicProgram& program)
    {
        clock.advance(seconds);
        program.executor.drain();
        tapControl.drain();
        taps.cycle(std::vector<float>(480, 0.5f));
        clock.advance(0.1);
    }

    platform::audio::SimulatedAudio audio;
    AudioHardware hardware{audio};
    platform::audio::SimulatedProcessTaps taps;
    platform::executor::QueuedExecutor tapControl;
};

} // namespace

// Idle while no player runs; once the players area names the chosen player's process, a tap of that
// process on the tap worker, listening; the tap ends when the player goes.
TEST_F(SpectrumOfServices, TapsTheProcessThePlayersAreaNamesForTheChosenSource)
{
    taps.addProcess(qint32(playerPid));
    MusicProgram program(clock, players, workspace, store, false, QStringLiteral("program"),
        PanelServices::SpectrumPlatform{clock, hardware, taps, tapControl});
    MusicSpectrum& spectrum = program.services->spectrum();
    EXPECT_EQ(&spectrum, &program.services->spectrum());
    spectrum.observe(QUuid::createUuid(), true, MusicSource::appleMusic);
    tick(0, program);
    EXPECT_EQ(spectrum.state(), MusicSpectrum::State::idle);
    EXPECT_TRUE(taps.made().empty());

    runPlayer();
    tick(1.0, program);
    tick(0, program);
    EXPECT_EQ(spectrum.state(), MusicSpectrum::State::listening);
    ASSERT_EQ(taps.made().size(), 1u);
    EXPECT_EQ(taps.runningCount(), 1u);

    players.removePlayer(rhythmbox);
    tick(1.1, program);
    EXPECT_EQ(spectrum.state(), MusicSpectrum::State::idle);
    EXPECT_EQ(taps.tapCount(), 0u);
}
