// The panel services against a real player: mpv's state shown and controlled through `command`.
#include "tests/music/MpvServices.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

using test::MpvServices;

TEST_F(MpvServices, ShowsThePlayingTrackAndControlsIt)
{
    ASSERT_TRUE(
        playerctlSees({QStringLiteral("metadata"), QStringLiteral("mpris:length")}, QStringLiteral("60000000")));
    services->refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return services->musicAccess() == MusicAccess::connected; }, 5000));
    EXPECT_EQ(services->musicReading(), (InstrumentReading{"Tone Song", "Test Artist", std::nullopt, {}}));
    EXPECT_EQ(services->musicPlaying(), true);

    ASSERT_TRUE(commanded(PlaybackAction::toggle()));
    EXPECT_EQ(services->musicNotice(), std::nullopt);
    EXPECT_EQ(services->musicPlaying(), false);
    EXPECT_EQ(playerctl({QStringLiteral("status")}), QStringLiteral("Paused"));

    ASSERT_TRUE(commanded(PlaybackAction::seek(20)));
    EXPECT_NEAR(services->playback().elapsed, 20, 0.5);
    ASSERT_TRUE(services->musicPosition());
    EXPECT_EQ(services->musicPosition()->duration, services->playback().duration);

    // Another client resumes it; the player's notice brings the change without a periodic read.
    playerctl({QStringLiteral("play")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return services->musicPlaying() == true; }, 5000));
}

} // namespace
} // namespace vesk
