// The music link against a real player: mpv with its MPRIS script, on a private bus and a private
// sound server, and playerctl as a second client of the same player.
#include "app/music/MusicLink.h"
#include "app/music/MusicLinkError.h"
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
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

namespace vesk {
namespace {

using platform::players::MprisPlayers;

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

class MpvPlayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString script = test::mprisScript();
        if (script.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("mpv")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("playerctl")).isEmpty())
            GTEST_SKIP() << "mpv, mpv-mpris or playerctl is missing";
        ASSERT_TRUE(bus.start()) << bus.error().toStdString();
        ASSERT_TRUE(pulse.start()) << pulse.error().toStdString();

        // The desktop's default music player is mpv.
        const auto& env = test::TestEnvironment::current();
        QDir().mkpath(env.configHome());
        ASSERT_TRUE(writeFile(env.configHome() + "/mimeapps.list", "[Default Applications]\naudio/mpeg=mpv.desktop\n"));
        folder = env.makeFolder(QStringLiteral("album"));
        ASSERT_TRUE(writeFile(folder + "/tone.wav", test::toneWav(60, "Tone Song", "Test Artist", "Test Album")));
        ASSERT_TRUE(writeFile(folder + "/cover.jpg", test::solidJpeg(900)));

        connection = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(bus.address(), QStringLiteral("mpv-test")));
        ASSERT_TRUE(connection->isConnected());
        players = std::make_unique<MprisPlayers>(*connection);
        link = std::make_unique<MusicLink>(*players, clock, actor);

        QProcessEnvironment penv = QProcessEnvironment::systemEnvironment();
        penv.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        penv.insert(QStringLiteral("PULSE_SERVER"), pulse.serverAddress());
        mpv.setProcessEnvironment(penv);
        playerctlEnv = penv;
        mpv.start(QStringLiteral("mpv"), {QStringLiteral("--no-config"), "--script=" + script, QStringLiteral("--no-video"),
            QStringLiteral("--ao=pulse"), QStringLiteral("--no-terminal"), folder + "/tone.wav"});
        ASSERT_TRUE(mpv.waitForStarted());
        ASSERT_TRUE(QTest::qWaitFor([&] { return players->ownerPid(musicPlayer) == mpv.processId(); }, 10000))
            << "mpv never showed up on the bus";
    }

    void TearDown() override
    {
        if (mpv.state() != QProcess::NotRunning) {
            mpv.kill();
            mpv.waitForFinished();
        }
        link.reset();
        actor.waitForDone();
        players.reset();
        if (connection)
            QDBusConnection::disconnectFromBus(QStringLiteral("mpv-test"));
    }

    MusicLink::ReadResult read()
    {
        std::optional<MusicLink::ReadResult> result;
        link->read(mpv.processId(), MusicSource::appleMusic, [&](MusicLink::ReadResult r) { result = std::move(r); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 10000));
        return result.value_or(MusicLink::ReadResult{});
    }

    std::exception_ptr perform(PlaybackAction action)
    {
        std::optional<std::exception_ptr> error;
        link->perform(action, mpv.processId(), MusicSource::appleMusic, [&](std::exception_ptr e) { error = e; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return error.has_value(); }, 10000));
        return error.value_or(nullptr);
    }

    MusicAccess authorize(qint64 pid)
    {
        std::optional<MusicAccess> access;
        link->authorize(pid, MusicSource::appleMusic, false, [&](MusicAccess a) { access = a; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return access.has_value(); }, 10000));
        return access.value_or(MusicAccess::notConnected);
    }

    QString playerctl(const QStringList& arguments)
    {
        QProcess p;
        p.setProcessEnvironment(playerctlEnv);
        p.start(QStringLiteral("playerctl"), QStringList{QStringLiteral("-p"), QStringLiteral("mpv")} + arguments);
        p.waitForFinished(5000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    // Waits until playerctl reports `expected` for `arguments`.
    bool playerctlSees(const QStringList& arguments, const QString& expected)
    {
        return QTest::qWaitFor([&] { return playerctl(arguments) == expected; }, 5000);
    }

    test::PrivateBus bus;
    test::PrivatePulseServer pulse{QStringList{QStringLiteral("vesk_null_player")}};
    QString folder;
    std::unique_ptr<QDBusConnection> connection;
    std::unique_ptr<MprisPlayers> players;
    platform::clock::SystemClock clock;
    platform::executor::ThreadPoolExecutor actor{1};
    std::unique_ptr<MusicLink> link;
    QProcess mpv;
    QProcessEnvironment playerctlEnv;
    const platform::players::PlayerMatch musicPlayer = Music::player(MusicSource::appleMusic);
};

TEST_F(MpvPlayer, ReadsCommandsAndSeesOtherClientsUntilItQuits)
{
    EXPECT_EQ(authorize(mpv.processId()), MusicAccess::connected);
    EXPECT_EQ(authorize(mpv.processId() + 100000), MusicAccess::notRunning);

    // The tags and the length arrive once mpv has opened the file.
    ASSERT_TRUE(playerctlSees({QStringLiteral("metadata"), QStringLiteral("mpris:length")}, QStringLiteral("60000000")));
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
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(playerctl({QStringLiteral("position")}).toDouble() - 20) < 0.5; }, 5000));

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
