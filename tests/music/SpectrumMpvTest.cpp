// The live spectrum of a real player: mpv plays a 1 kHz tone into a null sink of a private sound
// server, with its MPRIS script on a private bus telling the player's pid.
#include "app/music/MusicSpectrum.h"
#include "app/shell/readings/AudioHardware.h"
#include "platform/audio/linux/PulseAudioObjects.h"
#include "platform/audio/linux/PulseConnection.h"
#include "platform/audio/linux/PulseProcessTaps.h"
#include "platform/clock/SystemClock.h"
#include "platform/executor/ThreadPoolExecutor.h"
#include "platform/players/linux/MprisPlayers.h"
#include "shared/Json.h"
#include "tests/music/PlayerFiles.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestServers.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace vesk::test {

namespace {

// Milliseconds, as an upper limit: qWaitFor returns as soon as its condition holds, so a generous
// value costs time only on failure.
constexpr int patience = 20000;

class SpectrumMpv : public ::testing::Test {
protected:
    // Builds from the outside in: bus and sound server, then mpv, then the objects that watch it.
    // A failed assertion or a skip returns early and leaves later members null, and googletest
    // still runs TearDown.
    void SetUp() override
    {
        const QString script = mprisScript();
        if (script.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("mpv")).isEmpty())
            GTEST_SKIP() << "mpv or mpv-mpris is missing";
        ASSERT_TRUE(bus.start()) << bus.error().toStdString();
        ASSERT_TRUE(pulse.start()) << pulse.error().toStdString();
        const auto& env = TestEnvironment::current();
        // Names mpv as the default program for audio/mpeg. The checks below expect Music::player
        // to lead from MusicSource::appleMusic to mpv's process.
        QFile mimeapps(env.configHome() + QStringLiteral("/mimeapps.list"));
        ASSERT_TRUE(mimeapps.open(QIODevice::WriteOnly));
        mimeapps.write("[Default Applications]\naudio/mpeg=mpv.desktop\n");
        mimeapps.close();

        connection = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(bus.address(), QStringLiteral("spectrum-test")));
        ASSERT_TRUE(connection->isConnected());
        players = std::make_unique<platform::players::MprisPlayers>(*connection);

        // Both child processes are pointed at the private bus and sound server, so that they do
        // not reach those of the user's session.
        QProcessEnvironment penv = QProcessEnvironment::systemEnvironment();
        penv.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        penv.insert(QStringLiteral("PULSE_SERVER"), pulse.serverAddress());
        mpv.setProcessEnvironment(penv);
        peer.setProcessEnvironment(penv);
        // Without the user's configuration, volume and output are the same on each machine. The
        // tone runs for 600 seconds, so it does not end while the test is still waiting for
        // something.
        mpv.start(QStringLiteral("mpv"),
            {QStringLiteral("--no-config"), QStringLiteral("--script=") + script, QStringLiteral("--no-video"),
                QStringLiteral("--ao=pulse"), QStringLiteral("--no-terminal"),
                QStringLiteral("av://lavfi:sine=frequency=1000:duration=600")});
        ASSERT_TRUE(mpv.waitForStarted());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return players->ownerPid(Music::player(MusicSource::appleMusic)) == mpv.processId(); }, patience))
            << "mpv never showed up on the bus";
        // Being on the bus does not mean that sound is flowing yet. The tap needs a stream to
        // listen to, so the sound server has to list one as well.
        ASSERT_TRUE(QTest::qWaitFor([&] { return sinkInputs().contains(QStringLiteral("mpv")); }, patience));

        PulseOptions options;
        options.server = pulse.serverAddress();
        // One connection serves both the audio objects and the taps, which share its ownership.
        sound = std::make_shared<platform::audio::PulseConnection>(options);
        objects = std::make_unique<platform::audio::PulseAudioObjects>(sound);
        hardware = std::make_unique<AudioHardware>(*objects);
        taps = std::make_unique<platform::audio::PulseProcessTaps>(sound);
        spectrum = std::make_unique<MusicSpectrum>(
            MusicSpectrum::Platform{clock, *hardware, *taps, control, [this](MusicSource source) {
                                        std::optional<MusicSpectrum::Player> player;
                                        // The owner is looked up on each call instead of being
                                        // remembered from SetUp. Without one the result is empty,
                                        // meaning there is no player to tap.
                                        if (const auto pid = players->ownerPid(Music::player(source)))
                                            player = MusicSpectrum::Player{qint32(*pid), true, {}};
                                        return player;
                                    }});
    }

    void TearDown() override
    {
        // The spectrum goes first, while the clock, hardware, taps and executor it was given still
        // exist. Waiting for the executor then lets work already queued finish before anything
        // else is taken down.
        spectrum.reset();
        control.waitForDone();
        // Each process is asked to end and killed if it has not done so within three seconds. For
        // one that was never started the calls return at once.
        for (QProcess* process : {&peer, &mpv}) {
            process->terminate();
            if (!process->waitForFinished(3000)) {
                process->kill();
                process->waitForFinished();
            }
        }
        // The players use the connection, so they are released before it is closed. It is null if
        // the bus did not start.
        players.reset();
        if (connection)
            QDBusConnection::disconnectFromBus(QStringLiteral("spectrum-test"));
    }

    QString pactl(const QStringList& arguments) const
    {
        QString output;
        pulse.pactl(arguments, &output);
        return output;
    }
    QString sinkInputs() const { return pactl({QStringLiteral("list"), QStringLiteral("sink-inputs")}); }
    // The player's volume and mute lines.
    QStringList playerLevels() const
    {
        // pactl indents its properties, so lines are trimmed before their start is compared and
        // before they are kept.
        QStringList lines;
        for (const QString& line : sinkInputs().split(u'\n')) {
            if (line.trimmed().startsWith(QLatin1String("Mute:"))
                || line.trimmed().startsWith(QLatin1String("Volume:")))
                lines << line.trimmed();
        }
        return lines;
    }
    // Recording streams are listed as source outputs. The count covers the whole private server,
    // so a tap of the peer shows up here just like one of this process.
    int spectrumStreams() const
    {
        return int(pactl({QStringLiteral("list"), QStringLiteral("source-outputs")})
                       .count(QStringLiteral("\"Tallowmere Music Spectrum\"")));
    }
    // Demands a strong level and also that no other band exceeds it, so noise across all bands
    // does not pass for the tone. Exact comparison works because the maximum is itself an element
    // of the same levels.
    bool toneInBand9() const
    {
        const auto& levels = spectrum->levels();
        return levels[9] > 0.5f && levels[9] == *std::max_element(levels.begin(), levels.end());
    }

    using PulseOptions = platform::audio::PulseConnection::Options;
    PrivateBus bus;
    PrivatePulseServer pulse{QStringList{QStringLiteral("vesk_null_player")}};
    std::unique_ptr<QDBusConnection> connection;
    std::unique_ptr<platform::players::MprisPlayers> players;
    QProcess mpv;
    QProcess peer;
    platform::clock::SystemClock clock;
    // With a single thread, control jobs run one after another.
    platform::executor::ThreadPoolExecutor control{1};
    std::shared_ptr<platform::audio::PulseConnection> sound;
    std::unique_ptr<platform::audio::PulseAudioObjects> objects;
    std::unique_ptr<AudioHardware> hardware;
    std::unique_ptr<platform::audio::PulseProcessTaps> taps;
    std::unique_ptr<MusicSpectrum> spectrum;
    // The same id has to be used to start and to stop observing, as it tells which view is meant.
    const QUuid view = QUuid::createUuid();
};

} // namespace

TEST_F(SpectrumMpv, ListensToTheToneWithOneTapForTwoProgramsAndLeavesThePlayerAlone)
{
    const QStringList before = playerLevels();
    // Two empty lists would compare equal at the end and prove nothing about the player.
    ASSERT_FALSE(before.isEmpty());
    spectrum->observe(view, true, MusicSource::appleMusic);
    // State and tone are awaited together, since the state can say listening before the levels
    // have risen.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return spectrum->state() == MusicSpectrum::State::listening && toneInBand9(); }, patience))
        << "state " << rawValue(spectrum->state()) << ", band 9 at " << spectrum->levels()[9];
    EXPECT_EQ(spectrumStreams(), 1);

    // A second program shows the same player's spectrum from the frame file, without a tap.
    peer.start(QStringLiteral(VESK_SPECTRUM_PEER), {QStringLiteral("spectrum"), QString::number(mpv.processId())});
    ASSERT_TRUE(peer.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.readAllStandardOutput().contains("state listening"); }, patience));
    // Looks five times over about a second, so a tap that the peer opens late is caught too.
    for (int i = 0; i < 5; ++i) {
        QTest::qWait(200);
        EXPECT_EQ(spectrumStreams(), 1);
    }
    EXPECT_TRUE(toneInBand9());
    EXPECT_EQ(playerLevels(), before) << "the player keeps its volume and stays unmuted";

    // Standing down ends the tap; the other program takes over with one of its own.
    spectrum->observe(view, false, MusicSource::appleMusic);
    // The state is idle as soon as observe returns, without waiting for the tap to close.
    EXPECT_EQ(spectrum->state(), MusicSpectrum::State::idle);
    // Output is read only once a single stream is left, because reading consumes it: a line taken
    // too early would be lost to later polls. The line that ended the first wait is already gone,
    // so a further one is needed.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return spectrumStreams() == 1 && peer.readAllStandardOutput().contains("state listening"); }, patience));
    EXPECT_EQ(spectrumStreams(), 1);
}

} // namespace vesk::test
