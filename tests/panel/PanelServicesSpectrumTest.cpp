#include "tests/panel/MusicFixture.h"

#include <gtest/gtest.h>

using namespace vesk;
using namespace vesk::test;

namespace {

class SpectrumOfServices : public testing::Test, protected MusicFixture {};

} // namespace

// Without sound facilities the services' spectrum has no process to tap: idle while no player runs,
// unavailable once the players area names the chosen player's process.
TEST_F(SpectrumOfServices, FollowsThePlayersAreasProcessOfTheChosenSource)
{
    MusicProgram program(clock, players, workspace, store, false, QStringLiteral("program"));
    MusicSpectrum& spectrum = program.services->spectrum();
    EXPECT_EQ(&spectrum, &program.services->spectrum());
    spectrum.observe(QUuid::createUuid(), true, MusicSource::appleMusic);
    clock.advance(0);
    program.executor.drain();
    clock.advance(0.05);
    EXPECT_EQ(spectrum.state(), MusicSpectrum::State::idle);

    runPlayer();
    clock.advance(1.0);
    program.executor.drain();
    clock.advance(0.1);
    EXPECT_EQ(spectrum.state(), MusicSpectrum::State::unavailable);

    players.removePlayer(rhythmbox);
    clock.advance(1.1);
    EXPECT_EQ(spectrum.state(), MusicSpectrum::State::idle);
}
