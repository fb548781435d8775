/*
 * Runs a real mpv for each test and connects a MusicLink to it through MprisPlayers. SetUp starts
 * the private servers, writes the tone, cover and default-player entry, and then waits until mpv's
 * own process is the one the players report. The helpers read, perform and authorize turn the
 * link's callbacks into return values by running the event loop, while playerctl looks at the same
 * player from outside the link. TearDown ends mpv first and then takes the link, its worker and
 * the players apart in that order.
 */
#pragma once

// mpv with its MPRIS script on a private bus and a private sound server, the desktop's default music
// player, playing a 60 s tone; playerctl as a second client of the same player.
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

#include <memory>

namespace vesk::test {

// True only if the file opened and every byte was accepted, so callers can assert on it.
inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A skip or failed ASSERT only returns from SetUp. A derived fixture must check IsSkipped() and
// HasFatalFailure() after calling it, before using players or mpv.
class MpvPlayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString script = mprisScript();
        if (script.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("mpv")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("playerctl")).isEmpty())
            GTEST_SKIP() << "mpv, mpv-mpris or playerctl is missing";
        ASSERT_TRUE(bus.start()) << bus.error().toStdString();
        ASSERT_TRUE(pulse.start()) << pulse.error().toStdString();

        // The desktop's default music player is mpv.
        const auto& env = TestEnvironment::current();
        QDir().mkpath(env.configHome());
        ASSERT_TRUE(writeFile(env.configHome() + "/mimeapps.list", "[Default Applications]\naudio/mpeg=mpv.desktop\n"));
        folder = env.makeFolder(QStringLiteral("album"));
        ASSERT_TRUE(writeFile(folder + "/tone.wav", toneWav(60, "Tone Song", "Test Artist", "Test Album")));
        // At 900 pixels the cover is larger than the link passes on, so a reading has to reduce
        // it; the link test expects a width of 768.
        ASSERT_TRUE(writeFile(folder + "/cover.jpg", solidJpeg(900)));

        connection =
            std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(bus.address(), QStringLiteral("mpv-test")));
        ASSERT_TRUE(connection->isConnected());
        players = std::make_unique<platform::players::MprisPlayers>(*connection);
        link = std::make_unique<MusicLink>(*players, clock, actor);

        // mpv and playerctl share this environment: both reach the private bus, so they meet
        // there, and the tone goes to the private sound server, not to the desktop's own.
        QProcessEnvironment penv = QProcessEnvironment::systemEnvironment();
        penv.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        penv.insert(QStringLiteral("PULSE_SERVER"), pulse.serverAddress());
        mpv.setProcessEnvironment(penv);
        playerctlEnv = penv;
        // --no-config keeps the user's own mpv settings out of the test, and the MPRIS script is
        // named outright because mpv has no MPRIS support of its own.
        mpv.start(QStringLiteral("mpv"),
            {QStringLiteral("--no-config"), "--script=" + script, QStringLiteral("--no-video"),
                QStringLiteral("--ao=pulse"), QStringLiteral("--no-terminal"), folder + "/tone.wav"});
        ASSERT_TRUE(mpv.waitForStarted());
        // A started process is not yet on the bus; its script takes the name later. Comparing
        // process ids makes sure the player found is this mpv.
        ASSERT_TRUE(QTest::qWaitFor([&] { return players->ownerPid(musicPlayer) == mpv.processId(); }, 10000))
            << "mpv never showed up on the bus";
    }

    void TearDown() override
    {
        // TearDown also runs after a skip, when mpv was never started.
        if (mpv.state() != QProcess::NotRunning) {
            mpv.kill();
            mpv.waitForFinished();
        }
        // Work on the actor may still use the players, so they go only after the link is gone and
        // the actor is idle.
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

    // The optional separates "no answer yet" from success, which is a null pointer. A time-out
    // also returns null, but by then the test is marked failed.
    std::exception_ptr perform(PlaybackAction action)
    {
        std::optional<std::exception_ptr> error;
        link->perform(action, mpv.processId(), MusicSource::appleMusic, [&](std::exception_ptr e) { error = e; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return error.has_value(); }, 10000));
        return error.value_or(nullptr);
    }

    // Returns notConnected if no answer comes within ten seconds, and marks the test failed.
    MusicAccess authorize(qint64 pid)
    {
        std::optional<MusicAccess> access;
        link->authorize(pid, MusicSource::appleMusic, false, [&](MusicAccess a) { access = a; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return access.has_value(); }, 10000));
        return access.value_or(MusicAccess::notConnected);
    }

    // Runs playerctl to its end and returns its trimmed standard output. Errors go to the other
    // stream, so a failed call usually looks like an empty string.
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

    // The two servers are declared first and so destroyed last, after the connection and the
    // processes that use them.
    PrivateBus bus;
    PrivatePulseServer pulse{QStringList{QStringLiteral("vesk_null_player")}};
    QString folder;
    std::unique_ptr<QDBusConnection> connection;
    std::unique_ptr<platform::players::MprisPlayers> players;
    platform::clock::SystemClock clock;
    platform::executor::ThreadPoolExecutor actor{1};
    std::unique_ptr<MusicLink> link;
    QProcess mpv;
    QProcessEnvironment playerctlEnv;
    const platform::players::PlayerMatch musicPlayer = Music::player(MusicSource::appleMusic);
};

} // namespace vesk::test
