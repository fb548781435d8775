// The music link against a scripted MPRIS peer (python3-dbusmock) on a private bus: Spotify's
// metadata and https art, change signals, and a peer that stops answering.
#include "app/music/MusicLink.h"
#include "platform/clock/SystemClock.h"
#include "platform/executor/ThreadPoolExecutor.h"
#include "platform/players/linux/MprisPlayers.h"
#include "tests/music/PlayerFiles.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestServers.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/stat.h>

namespace vesk {
namespace {

using platform::players::MprisPlayers;
using platform::players::PlayerError;

// The bus name the scripted peer takes and the default destination of mock(). The radio test
// starts a second peer and passes its own name instead.
const QString peerName = QStringLiteral("org.mpris.MediaPlayer2.spotify");
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

// Each test gets its own bus, scripted peer, players and link. Tests change the peer through
// mock() and look at the outcome through read(), the players' signals or ownerPid().
class MprisPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT only leaves SetUp; gtest then skips the test body but still runs
        // TearDown, which must cope with members that were never made.
        ASSERT_TRUE(bus.start()) << bus.error().toStdString();
        peerPid = bus.startMock(
            peerName, QStringLiteral("/org/mpris/MediaPlayer2"), QStringLiteral("org.mpris.MediaPlayer2"));
        ASSERT_NE(peerPid, 0) << bus.error().toStdString();
        // Qt keeps connections by name, so TearDown has to drop "peer-test", or the next test
        // would be handed this connection to a bus that is gone.
        connection = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(bus.address(), QStringLiteral("peer-test")));
        ASSERT_TRUE(connection->isConnected());

        // Lengths are in microseconds and must be 64-bit, so 200'000'000 is a track of 200 s. The
        // spaces around the title and the two artists are there to be trimmed and joined by the
        // reading.
        const QVariantMap metadata{
            {"mpris:trackid", QVariant::fromValue(QDBusObjectPath("/com/spotify/track/1"))},
            {"xesam:title", "  Song  "},
            {"xesam:artist", QStringList{"First", "Second"}},
            {"xesam:album", "Album"},
            {"mpris:length", qlonglong(200'000'000)},
            {"xesam:url", "https://open.spotify.com/track/4uLU6hMCjMI75M1A2tKUQC"},
            {"mpris:artUrl", "https://i.scdn.co/image/ab67616d"},
        };
        // AddProperty takes its value as a D-Bus variant, hence the QDBusVariant wrapper; the map
        // values given to AddProperties become variants by themselves.
        mock("AddProperty",
            {QString(), QStringLiteral("DesktopEntry"), QVariant::fromValue(QDBusVariant(QStringLiteral("spotify")))});
        // The position, 250 s, lies past the 200 s length on purpose, so that a reading has to
        // limit it.
        mock("AddProperties",
            {playerInterface,
                QVariantMap{{"PlaybackStatus", "Playing"}, {"Position", qlonglong(250'000'000)}, {"Shuffle", true},
                    {"LoopStatus", "Playlist"}, {"Metadata", metadata}}});
        // Play/pause makes the peer stop answering for three seconds.
        mock("AddMethod",
            {playerInterface, QStringLiteral("PlayPause"), QString(), QString(), QStringLiteral("time.sleep(3)")});

        // Made only after the peer has all its properties, so the players never meet it half
        // described.
        players = std::make_unique<MprisPlayers>(*connection);
        link = std::make_unique<MusicLink>(*players, clock, actor);
        // The match can come some time after the constructor returns, so the event loop runs until
        // the players give the peer's own process for Spotify. Tests can then use peerPid at once.
        ASSERT_TRUE(QTest::qWaitFor([&] { return players->ownerPid(spotify) == peerPid; }, 10000));
    }

    void TearDown() override
    {
        // The order matters: the link goes first, then work still running on the actor finishes,
        // and only then do the players that such work may use go away.
        link.reset();
        actor.waitForDone();
        players.reset();
        if (connection)
            QDBusConnection::disconnectFromBus(QStringLiteral("peer-test"));
    }

    // Calls a method on the mock's control interface. A failure is recorded but returns only from
    // here, so the calling test carries on.
    void mock(const QString& method, const QVariantList& arguments, const QString& peer = peerName)
    {
        auto message = QDBusMessage::createMethodCall(
            peer, QStringLiteral("/org/mpris/MediaPlayer2"), QStringLiteral("org.freedesktop.DBus.Mock"), method);
        message.setArguments(arguments);
        // A blocking call does not run this thread's event loop. Signals it sets off reach objects
        // here once the test waits, which is why tests call qWaitFor after it.
        const auto reply = connection->call(message, QDBus::Block, 5000);
        ASSERT_NE(reply.type(), QDBusMessage::ErrorMessage) << reply.errorMessage().toStdString();
    }

    // Turns the link's callback into a plain return value by running the event loop until the
    // answer comes. After ten seconds without one the test is marked failed and a default result
    // returned.
    MusicLink::ReadResult read(qint64 pid, MusicSource source = MusicSource::spotify)
    {
        std::optional<MusicLink::ReadResult> result;
        link->read(pid, source, [&](MusicLink::ReadResult r) { result = std::move(r); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 10000));
        return result.value_or(MusicLink::ReadResult{});
    }

    // Declared first and so destroyed last: the bus outlives the connection, players and link that
    // depend on it.
    test::PrivateBus bus;
    qint64 peerPid = 0;
    std::unique_ptr<QDBusConnection> connection;
    std::unique_ptr<MprisPlayers> players;
    platform::clock::SystemClock clock;
    platform::executor::ThreadPoolExecutor actor{1};
    // Declared after the players, clock and actor it is built from, so it is destroyed before them
    // even without TearDown.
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
    // The artist list becomes one string, joined with a comma and a space.
    EXPECT_EQ(r.artist, "First, Second");
    EXPECT_EQ(r.album, "Album");
    EXPECT_TRUE(r.isPlaying);
    // 200'000'000 microseconds divided by 1'000'000 gives 200 seconds.
    EXPECT_EQ(r.duration, 200);
    EXPECT_EQ(r.elapsed, 200); // the position past the end is held at the length
    EXPECT_EQ(r.shuffle, true);
    // MPRIS calls repeating the whole list "Playlist"; the reading gives it as all.
    EXPECT_EQ(r.repeatMode, MusicRepeatMode::all);
    EXPECT_EQ(r.trackURL, QUrl("https://open.spotify.com/track/4uLU6hMCjMI75M1A2tKUQC"));
    EXPECT_EQ(r.coverURL, QUrl("https://i.scdn.co/image/ab67616d"));
    // An https cover is passed on as an address only; the reading carries no image bytes for it.
    EXPECT_FALSE(r.artwork);
    // The process asked for has to own the player. Another id gives an error, not the reading of
    // the Spotify that is running.
    EXPECT_TRUE(read(peerPid + 100000).error);

    // The spy must exist before the property changes, or the signal could pass unseen.
    QSignalSpy changed(players.get(), &platform::players::Players::changed);
    // UpdateProperties also sends PropertiesChanged, as a real player would, so the change is
    // heard and not only found by the next read.
    mock("UpdateProperties", {playerInterface, QVariantMap{{"PlaybackStatus", "Paused"}}});
    EXPECT_TRUE(QTest::qWaitFor([&] { return changed.count() > 0; }, 5000));
    const auto paused = read(peerPid);
    ASSERT_TRUE(paused.reading);
    EXPECT_FALSE(paused.reading->isPlaying);
    // Music is not this player.
    EXPECT_FALSE(players->ownerPid(Music::player(MusicSource::appleMusic)));

    // A seek changes no property the player announces; its own signal tells of it.
    QSignalSpy announced(players.get(), &platform::players::Players::playerChanged);
    mock("EmitSignal",
        {playerInterface, QStringLiteral("Seeked"), QStringLiteral("x"), QVariantList{qlonglong(90'000'000)}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !announced.isEmpty(); }, 5000));
    // The signal carries the process id of the player that sent it, so a listener can tell which
    // player moved.
    EXPECT_EQ(announced.front().front().toLongLong(), peerPid);
}

TEST_F(MprisPeer, APeerThatStopsAnsweringTimesOutWithoutHoldingTheLink)
{
    // The outer optional tells "not answered yet" from "answered without an error", which is a
    // null exception_ptr.
    std::optional<std::exception_ptr> toggled;
    link->perform(PlaybackAction::toggle(), peerPid, MusicSource::spotify, [&](std::exception_ptr e) { toggled = e; });
    // Answered well before the peer wakes after three seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return toggled.has_value(); }, 2000));
    try {
        std::rethrow_exception(*toggled);
    } catch (const PlayerError& e) {
        // The call has to end in its own time-out code, so a caller can tell a silent player from
        // one that is not running.
        EXPECT_EQ(e.code, PlayerError::timedOut);
    } catch (...) {
        ADD_FAILURE() << "no time-out error";
    }
    // The mock sleeps inside its only loop, so it cannot answer a read either. The read must still
    // come back with an error within its wait, not queue up behind the stuck command.
    std::optional<MusicLink::ReadResult> during;
    link->read(peerPid, MusicSource::spotify, [&](MusicLink::ReadResult r) { during = std::move(r); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return during.has_value(); }, 2000));
    EXPECT_TRUE(during->error);
}

TEST_F(MprisPeer, APlayerThatQuitsIsToldByItsDesktopEntry)
{
    QSignalSpy ended(players.get(), &platform::players::Players::playerEnded);
    // SIGKILL gives the peer no chance to say goodbye. The bus sees its connection close and
    // releases the name, and that is what the players hear.
    ASSERT_EQ(::kill(static_cast<pid_t>(peerPid), SIGKILL), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.count() > 0; }, 10000));
    // One quit gives exactly one notice, not one for each name or signal involved.
    EXPECT_EQ(ended.count(), 1);
    // The entry must have been remembered while the peer ran, since a dead process can no longer
    // be asked for it.
    EXPECT_EQ(ended.front().front().toString(), QStringLiteral("spotify"));
    EXPECT_FALSE(players->ownerPid(spotify));
}

// Clients that come and go on the bus wake the players' watch only when they own a player's name:
// the bus delivers name changes to us for the players' names alone.
TEST_F(MprisPeer, OnlyThePlayersNamesAreWatched)
{
    // Asks the bus daemon itself which match rules each client has registered; the answer maps
    // unique connection names to lists of rules.
    const QDBusMessage reply = connection->call(
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus.Debug.Stats"), QStringLiteral("GetAllMatchRules")));
    // The statistics interface is a build option of the bus daemon, so its absence skips the test
    // and does not fail it.
    if (reply.type() == QDBusMessage::ErrorMessage)
        GTEST_SKIP() << "the bus keeps no statistics: " << reply.errorMessage().toStdString();
    const auto rules = qdbus_cast<QMap<QString, QStringList>>(reply.arguments().value(0));
    // Rules are listed under the unique name the bus gave this connection, which baseService()
    // returns.
    const QStringList ours = rules.value(connection->baseService());
    const QStringList nameRules = ours.filter(QStringLiteral("NameOwnerChanged"));
    // Without this check an empty list would let the loop below pass without testing anything.
    ASSERT_FALSE(nameRules.isEmpty()) << ours.join(QLatin1Char('\n')).toStdString();
    // arg0namespace matches the name itself and names below it after a dot:
    // org.mpris.MediaPlayer2.spotify passes, while an unrelated client's name is never delivered.
    for (const QString& rule : nameRules)
        EXPECT_TRUE(rule.contains(QStringLiteral("arg0namespace='org.mpris.MediaPlayer2'"))) << rule.toStdString();
}

// The link keeps the player it found between readings; one that quits and starts again under a new
// process is found there, never reached at its old name.
TEST_F(MprisPeer, APlayerStartedAgainIsFoundUnderItsNewProcess)
{
    // This first reading makes the link find the player, so that there is something out of date to
    // drop later.
    ASSERT_TRUE(read(peerPid).reading);
    ASSERT_EQ(::kill(static_cast<pid_t>(peerPid), SIGKILL), 0);
    // Waits until the players have dropped the old owner, so the read that follows meets a player
    // known to be gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !players->ownerPid(spotify); }, 10000));
    EXPECT_TRUE(read(peerPid).error);

    // The same bus name with a new process id; only the id tells the two runs apart.
    const qint64 again =
        bus.startMock(peerName, QStringLiteral("/org/mpris/MediaPlayer2"), QStringLiteral("org.mpris.MediaPlayer2"));
    ASSERT_NE(again, 0) << bus.error().toStdString();
    mock("AddProperty",
        {QString(), QStringLiteral("DesktopEntry"), QVariant::fromValue(QDBusVariant(QStringLiteral("spotify")))});
    // The title, state and length differ from the first run, so a reading left over from it could
    // not pass the checks below.
    mock("AddProperties",
        {playerInterface,
            QVariantMap{{"PlaybackStatus", "Paused"}, {"Position", qlonglong(0)},
                {"Metadata",
                    QVariantMap{{"mpris:trackid", QVariant::fromValue(QDBusObjectPath("/com/spotify/track/2"))},
                        {"xesam:title", "Again"}, {"mpris:length", qlonglong(100'000'000)}}}}});
    // Waits for the new id in particular; just any owner would not show that the players moved on
    // to the new process.
    ASSERT_TRUE(QTest::qWaitFor([&] { return players->ownerPid(spotify) == again; }, 10000));
    const auto found = read(again);
    ASSERT_TRUE(found.reading);
    EXPECT_EQ(found.reading->title, "Again");
    EXPECT_FALSE(found.reading->isPlaying);
    EXPECT_EQ(found.reading->duration, 100);
    EXPECT_TRUE(read(peerPid).error) << "the old process is gone";
}

TEST(MprisWithoutBus, HasNoPlayersAndSaysNotRunning)
{
    // No socket exists at this path, so the connection object is made but is not connected.
    const QDBusConnection none =
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("none"));
    MprisPlayers players(none);
    const platform::players::Target target{42, Music::player(MusicSource::spotify), 1};
    EXPECT_FALSE(players.ownerPid(target.player));
    // authorize returns its error as a value, while send below throws the same code.
    EXPECT_EQ(players.authorize(target, true), PlayerError::notRunning);
    try {
        players.send(
            platform::players::Event{platform::players::four("core"), platform::players::four("getd"), target, {}});
        // Reached only if send returns normally, which would mean a command was silently lost.
        ADD_FAILURE() << "sent without a bus";
    } catch (const PlayerError& e) {
        EXPECT_EQ(e.code, PlayerError::notRunning);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("none"));
}

// Music here is the desktop's default music player, named in the test's own mimeapps.list.
TEST_F(MprisPeer, MusicStreamsTakeTheirCoverFromDataButNeverFromAFifo)
{
    const auto& env = test::TestEnvironment::current();
    QDir().mkpath(env.configHome());
    QFile mimeapps(env.configHome() + "/mimeapps.list");
    ASSERT_TRUE(mimeapps.open(QIODevice::WriteOnly));
    // This entry ties the default player to the desktop entry "mpv". The second peer is matched by
    // that entry, although its bus name ends in "radio".
    mimeapps.write("[Default Applications]\naudio/mpeg=mpv.desktop\n");
    mimeapps.close();
    const QString radioName = QStringLiteral("org.mpris.MediaPlayer2.radio");
    const qint64 radioPid =
        bus.startMock(radioName, QStringLiteral("/org/mpris/MediaPlayer2"), QStringLiteral("org.mpris.MediaPlayer2"));
    ASSERT_NE(radioPid, 0) << bus.error().toStdString();
    mock("AddProperty",
        {QString(), QStringLiteral("DesktopEntry"), QVariant::fromValue(QDBusVariant(QStringLiteral("mpv")))},
        radioName);

    // The side of 64 pixels is what the decoded artwork is checked against below.
    const QByteArray jpeg = test::solidJpeg(64);
    const QString fifo = env.home() + "/cover.fifo";
    // Opening a fifo for reading blocks until something opens it for writing, and nothing here
    // does. A reader that simply opened the cover file would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Has no mpris:length on purpose: a track without a length but with an http address is what
    // makes the reading a live stream.
    const auto metadata = [](const QString& art) {
        return QVariantMap{{"mpris:trackid", QVariant::fromValue(QDBusObjectPath("/radio/1"))},
            {"xesam:title", "Morning Show"}, {"xesam:url", "http://radio.example/stream"}, {"mpris:artUrl", art}};
    };
    mock("AddProperties",
        {playerInterface,
            QVariantMap{{"PlaybackStatus", "Playing"}, {"Position", qlonglong(5'000'000)}, {"Shuffle", false},
                {"LoopStatus", "None"},
                {"Metadata", metadata("data:image/jpeg;base64," + QString::fromLatin1(jpeg.toBase64()))}}},
        radioName);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return players->ownerPid(Music::player(MusicSource::appleMusic)) == radioPid; }, 10000));

    auto result = read(radioPid, MusicSource::appleMusic);
    ASSERT_TRUE(result.reading);
    EXPECT_EQ(result.reading->title, "Morning Show");
    EXPECT_TRUE(result.reading->isLiveStream); // no length, a stream address
    EXPECT_FALSE(result.reading->duration);
    EXPECT_FALSE(result.reading->shuffle);
    ASSERT_TRUE(result.reading->artwork);
    EXPECT_EQ(QImage::fromData(*result.reading->artwork).width(), 64);

    auto evening = metadata(QUrl::fromLocalFile(fifo).toString());
    // The new title proves that the next reading comes from the new metadata, so its missing
    // artwork is not an old result.
    evening.insert("xesam:title", "Evening Show");
    // Uses the standard property interface, not the mock's own; Set replaces the whole Metadata
    // map, so the data cover is gone as well.
    auto set = QDBusMessage::createMethodCall(radioName, QStringLiteral("/org/mpris/MediaPlayer2"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
    set << playerInterface << QStringLiteral("Metadata") << QVariant::fromValue(QDBusVariant(evening));
    // The blocking call returns only after the peer has taken the new value, so the read below
    // cannot overtake it.
    ASSERT_NE(connection->call(set, QDBus::Block, 5000).type(), QDBusMessage::ErrorMessage);
    result = read(radioPid, MusicSource::appleMusic);
    ASSERT_TRUE(result.reading);
    EXPECT_EQ(result.reading->title, "Evening Show");
    EXPECT_FALSE(result.reading->artwork); // a fifo is not read, and the read does not wait on it
}

} // namespace
} // namespace vesk
