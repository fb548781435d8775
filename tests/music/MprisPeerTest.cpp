// The music link against a scripted MPRIS peer (python3-dbusmock) on a private bus: Spotify's
// metadata and https art, change signals, and a peer that stops answering.
#include "app/music/MusicLink.h"
#include "platform/clock/SystemClock.h"
#include "platform/executor/ThreadPoolExecutor.h"
#include "platform/players/linux/MprisPlayers.h"
#include "tests/support/TestServers.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace vesk {
namespace {

using platform::players::MprisPlayers;
using platform::players::PlayerError;

const QString peerName = QStringLiteral("org.mpris.MediaPlayer2.spotify");
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

class MprisPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.start()) << bus.error().toStdString();
        peerPid = bus.startMock(peerName, QStringLiteral("/org/mpris/MediaPlayer2"), QStringLiteral("org.mpris.MediaPlayer2"));
        ASSERT_NE(peerPid, 0) << bus.error().toStdString();
        connection = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(bus.address(), QStringLiteral("peer-test")));
        ASSERT_TRUE(connection->isConnected());

        const QVariantMap metadata{
            {"mpris:trackid", QVariant::fromValue(QDBusObjectPath("/com/spotify/track/1"))},
            {"xesam:title", "  Song  "},
            {"xesam:artist", QStringList{"First", "Second"}},
            {"xesam:album", "Album"},
            {"mpris:length", qlonglong(200'000'000)},
            {"xesam:url", "https://open.spotify.com/track/4uLU6hMCjMI75M1A2tKUQC"},
            {"mpris:artUrl", "https://i.scdn.co/image/ab67616d"},
        };
        mock("AddProperty", {QString(), QStringLiteral("DesktopEntry"), QVariant::fromValue(QDBusVariant(QStringLiteral("spotify")))});
        mock("AddProperties", {playerInterface,
            QVariantMap{{"PlaybackStatus", "Playing"}, {"Position", qlonglong(250'000'000)}, {"Shuffle", true},
                {"LoopStatus", "Playlist"}, {"Metadata", metadata}}});
        // Play/pause makes the peer stop answering for three seconds.
        mock("AddMethod", {playerInterface, QStringLiteral("PlayPause"), QString(), QString(), QStringLiteral("time.sleep(3)")});

        players = std::make_unique<MprisPlayers>(*connection);
        link = std::make_unique<MusicLink>(*players, clock, actor);
        ASSERT_TRUE(QTest::qWaitFor([&] { return players->ownerPid(spotify) == peerPid; }, 10000));
    }

    void TearDown() override
    {
        link.reset();
        actor.waitForDone();
        players.reset();
        if (connection)
            QDBusConnection::disconnectFromBus(QStringLiteral("peer-test"));
    }

    void mock(const QString& method, const QVariantList& arguments)
    {
        auto message = QDBusMessage::createMethodCall(peerName, QStringLiteral("/org/mpris/MediaPlayer2"),
            QStringLiteral("org.freedesktop.DBus.Mock"), method);
        message.setArguments(arguments);
        const auto reply = connection->call(message, QDBus::Block, 5000);
        ASSERT_NE(reply.type(), QDBusMessage::ErrorMessage) << reply.errorMessage().toStdString();
    }

    MusicLink::ReadResult read(qint64 pid)
    {
        std::optional<MusicLink::ReadResult> result;
        link->read(pid, MusicSource::spotify, [&](MusicLink::ReadResult r) { result = std::move(r); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 10000));
        return result.value_or(MusicLink::ReadResult{});
    }

    test::PrivateBus bus;
    qint64 peerPid = 0;
    std::unique_ptr<QDBusConnection> connection;
    std::unique_ptr<MprisPlayers> players;
    platform::clock::SystemClock clock;
    platform::executor::ThreadPoolExecutor actor{1};
    std::unique_ptr<MusicLink> link;
    const platform::players::PlayerMatch spotify = Music::player(MusicSource::spotify);
};

TEST_F(MprisPeer, ReadsSpotifyMetadataAndHearsChanges)
{
    const auto result = read(peerPid);
    ASSERT_FALSE(result.error);
    ASSERT_TRUE(result.reading);
    const NowPlaying& r = *result.reading;
    EXPECT_EQ(r.title, "Song");
    EXPECT_EQ(r.artist, "First, Second");
    EXPECT_EQ(r.album, "Album");
    EXPECT_TRUE(r.isPlaying);
    EXPECT_EQ(r.duration, 200);
    EXPECT_EQ(r.elapsed, 200); // the position past the end is held at the length
    EXPECT_EQ(r.shuffle, true);
    EXPECT_EQ(r.repeatMode, MusicRepeatMode::all);
    EXPECT_EQ(r.trackURL, QUrl("https://open.spotify.com/track/4uLU6hMCjMI75M1A2tKUQC"));
    EXPECT_EQ(r.coverURL, QUrl("https://i.scdn.co/image/ab67616d"));
    EXPECT_FALSE(r.artwork);
    EXPECT_TRUE(read(peerPid + 100000).error);

    QSignalSpy changed(players.get(), &platform::players::Players::changed);
    mock("UpdateProperties", {playerInterface, QVariantMap{{"PlaybackStatus", "Paused"}}});
    EXPECT_TRUE(QTest::qWaitFor([&] { return changed.count() > 0; }, 5000));
    const auto paused = read(peerPid);
    ASSERT_TRUE(paused.reading);
    EXPECT_FALSE(paused.reading->isPlaying);
    // Music is not this player.
    EXPECT_FALSE(players->ownerPid(Music::player(MusicSource::appleMusic)));
}

TEST_F(MprisPeer, APeerThatStopsAnsweringTimesOutWithoutHoldingTheLink)
{
    std::optional<std::exception_ptr> toggled;
    link->perform(PlaybackAction::toggle(), peerPid, MusicSource::spotify, [&](std::exception_ptr e) { toggled = e; });
    // Answered well before the peer wakes after three seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return toggled.has_value(); }, 2000));
    try {
        std::rethrow_exception(*toggled);
    } catch (const PlayerError& e) {
        EXPECT_EQ(e.code, PlayerError::timedOut);
    } catch (...) {
        ADD_FAILURE() << "no time-out error";
    }
    std::optional<MusicLink::ReadResult> during;
    link->read(peerPid, MusicSource::spotify, [&](MusicLink::ReadResult r) { during = std::move(r); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return during.has_value(); }, 2000));
    EXPECT_TRUE(during->error);
}

} // namespace
} // namespace vesk
