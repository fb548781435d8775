// The music link against a real player: mpv with its MPRIS script, on a private bus and a private
// sound server, and playerctl as a second client of the same player.
#include "tests/music/MpvPlayer.h"

#include <QImage>

#include <gtest/gtest.h>

namespace vesk {
namespace {

using test::MpvPlayer;

TEST_F(MpvPlayer, ReadsCommandsAndSeesOtherClientsUntilItQuits)
{
    EXPECT_EQ(authorize(mpv.processId()), MusicAccess::connected);
    EXPECT_EQ(authorize(mpv.processId() + 100000), MusicAccess::notRunning);

    // The tags and the length arrive once mpv has opened the file.
    ASSERT_TRUE(
        playerctlSees({QStringLiteral("metadata"), QStringLiteral("mpris:length")}, QStringLiteral("60000000")));
    auto result = read();
    ASSERT_FALSE(result.error);
    ASSERT_TRUE(result.reading);
    const NowPlaying first = *result.reading;
    EXPECT_EQ(first.title, "Tone Song");
    EXPECT_EQ(first.artist, "Test Artist");
    EXPECT_EQ(first.album, "Test Album");
    EXPECT_TRUE(first.isPlaying);
    EXPECT_FALSE(first.isLiveStream);
    ASSERT_TRUE(first.duration);
    EXPECT_NEAR(*first.duration, 60, 0.1);
    EXPECT_TRUE(first.sampledAt);
    ASSERT_TRUE(first.artwork); // cover.jpg beside the file, reduced
    EXPECT_LE(first.artwork->size(), 131'072);
    EXPECT_EQ(QImage::fromData(*first.artwork).width(), 768);
    EXPECT_FALSE(first.trackURL); // a file is no catalogue link

    // Commands, as playerctl sees them.
    EXPECT_FALSE(perform(PlaybackAction::toggle()));
    EXPECT_TRUE(playerctlSees({QStringLiteral("status")}, QStringLiteral("Paused")));
    EXPECT_FALSE(perform(PlaybackAction::repeatMode(MusicRepeatMode::one)));
    EXPECT_TRUE(playerctlSees({QStringLiteral("loop")}, QStringLiteral("Track")));
    // This player's shuffle stays on whatever a client sets; the scripted peer covers shuffle.
    EXPECT_FALSE(perform(PlaybackAction::shuffle(true)));
    EXPECT_FALSE(perform(PlaybackAction::seek(20)));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return std::abs(playerctl({QStringLiteral("position")}).toDouble() - 20) < 0.5; }, 5000));

    // playerctl's changes, as the next read sees them.
    playerctl({QStringLiteral("loop"), QStringLiteral("Playlist")});
    playerctl({QStringLiteral("play")});
    ASSERT_TRUE(playerctlSees({QStringLiteral("status")}, QStringLiteral("Playing")));
    result = read();
    ASSERT_TRUE(result.reading);
    EXPECT_TRUE(result.reading->isPlaying);
    EXPECT_EQ(result.reading->repeatMode, MusicRepeatMode::all);
    EXPECT_TRUE(result.reading->shuffle);
    EXPECT_GE(result.reading->elapsed, 19.5);
    EXPECT_EQ(result.reading->artwork, first.artwork);

    const qint64 pid = mpv.processId();
    mpv.kill();
    mpv.waitForFinished();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !players->ownerPid(musicPlayer); }, 5000));
    std::optional<MusicLink::ReadResult> gone;
    link->read(pid, MusicSource::appleMusic, [&](MusicLink::ReadResult r) { gone = std::move(r); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return gone.has_value(); }, 5000));
    try {
        std::rethrow_exception(gone->error);
    } catch (const platform::players::PlayerError& e) {
        EXPECT_EQ(e.code, platform::players::PlayerError::notRunning);
    } catch (...) {
        ADD_FAILURE() << "another error";
    }
    EXPECT_EQ(authorize(pid), MusicAccess::notRunning);
}

} // namespace
} // namespace vesk
