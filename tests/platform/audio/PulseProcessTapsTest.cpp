// Process taps against a private PulseAudio server with players of its own.
#include "platform/audio/AudioBackend.h"
#include "platform/audio/linux/PulseConnection.h"
#include "platform/audio/linux/PulseProcessTaps.h"
#include "tests/support/ExpectedWarnings.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestServers.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <numbers>

#include <signal.h>
#include <unistd.h>

using namespace platform::audio;
using vesk::test::PrivatePulseServer;

namespace {

// In milliseconds. qWaitFor returns as soon as its condition holds, so this long limit costs time
// only in a test that is failing.
constexpr int patience = 15000;

// What the IO block heard: how many samples, and the loudest of the latest cycle.
struct Ear {
    // Runs for each cycle the tap delivers, while the test reads the same fields through the
    // getters. The peak is found before the lock is taken, so the lock covers only the three
    // updates, which a reader sees one at a time but never half written.
    void hear(const TapBuffer* buffers, std::size_t count)
    {
        // A cycle without data changes nothing, so samples() grows only by what was really
        // delivered.
        if (count == 0 || !buffers[0].data)
            return;
        // Only the first buffer is read, and as 32-bit floats; the first test checks that the
        // tap's format says so.
        const auto* samples = static_cast<const float*>(buffers[0].data);
        float peak = 0;
        // The size is in bytes: 19200 bytes are 4800 samples.
        for (std::size_t i = 0; i < buffers[0].byteSize / sizeof(float); ++i)
            peak = std::max(peak, std::fabs(samples[i]));
        const std::lock_guard guard(mutex);
        heard += buffers[0].byteSize / sizeof(float);
        latestPeak = peak;
        loudest = std::max(loudest, peak);
    }
    // Forgets the tone heard so far. Without it maximum() would stay near 0.1 for good, and no
    // later check for silence could pass.
    void reset()
    {
        const std::lock_guard guard(mutex);
        heard = 0;
        latestPeak = 0;
        loudest = 0;
    }
    std::size_t samples() const
    {
        const std::lock_guard guard(mutex);
        return heard;
    }
    // The latest cycle alone, so it falls back to zero when silence follows a tone; maximum() does
    // not.
    float peak() const
    {
        const std::lock_guard guard(mutex);
        return latestPeak;
    }
    float maximum() const
    {
        const std::lock_guard guard(mutex);
        return loudest;
    }

    mutable std::mutex mutex;
    std::size_t heard = 0;
    float latestPeak = 0;
    float loudest = 0;
};

// Twenty seconds of a 1 kHz tone at amplitude 0.1, raw mono floats at 48 kHz.
QString writeTone()
{
    const QString path = vesk::test::TestEnvironment::current().home() + QStringLiteral("/tone.raw");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    // 960000 samples, 3840000 bytes: long enough to outlast the checks that need the tone playing.
    std::vector<float> samples(48000 * 20);
    // At 48 samples to a period, sample 12 falls on the crest, sin(pi / 2), so each whole period
    // reaches the full 0.1.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(0.1 * std::sin(2 * std::numbers::pi * 1000 * double(i) / 48000));
    file.write(reinterpret_cast<const char*>(samples.data()), qint64(samples.size() * sizeof(float)));
    return path;
}

class PulseProcessTapsTest : public ::testing::Test {
protected:
    // The server has to run before its address goes into the options, and the connection has to be
    // ready before a test counts on an immediate answer. qWaitFor keeps the event loop turning
    // meanwhile.
    void SetUp() override
    {
        ASSERT_TRUE(server.start()) << server.error().toStdString();
        tone = writeTone();
        PulseConnection::Options options;
        options.server = server.serverAddress();
        connection = std::make_shared<PulseConnection>(options);
        taps = std::make_unique<PulseProcessTaps>(connection);
        ASSERT_TRUE(QTest::qWaitFor([&] { return connection->ready(); }, patience));
    }
    void TearDown() override
    {
        // Waiting after the kill collects the process, so the QProcess is not destroyed with a
        // running child. In a test that never started a player both calls return at once.
        player.kill();
        player.waitForFinished(3000);
    }

    // Plays the tone to `sink`, after `delay` seconds in a shell that stays the player's parent.
    void play(const QString& sink, double delay = 0)
    {
        // The shell splits this text into words, so the address, the sink and the tone's path must
        // hold no spaces.
        const QString pacat =
            QStringLiteral("pacat --server=%1 --device=%2 --raw --format=float32le --rate=48000 --channels=1 %3")
                .arg(server.serverAddress(), sink, tone);
        // The trailing "true" gives the shell something left to do, so it cannot replace itself
        // with pacat and the stream's process stays its child. A delay of 1.5 makes "sleep 1.5;
        // pacat ...; true".
        player.start(
            QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("sleep %1; %2; true").arg(delay).arg(pacat)});
        // Only the shell is known to run here. pacat's stream appears later, and the callers wait
        // for it themselves.
        ASSERT_TRUE(player.waitForStarted());
    }

    // The tone to the first sink from pacat itself, so the player's pid is the sink input's.
    void playAsTheStream()
    {
        // Started without a shell, so processId() is pacat's own.
        player.start(QStringLiteral("pacat"),
            {QStringLiteral("--server=") + server.serverAddress(), QStringLiteral("--device=vesk_null_a"),
                QStringLiteral("--raw"), QStringLiteral("--format=float32le"), QStringLiteral("--rate=48000"),
                QStringLiteral("--channels=1"), tone});
        ASSERT_TRUE(player.waitForStarted());
        // A failed ASSERT leaves only this helper, which is why its callers check
        // HasFatalFailure() before going on.
        ASSERT_TRUE(QTest::qWaitFor([&] { return sinkInputs().contains(QStringLiteral("pacat")); }, patience));
    }

    // The exit code is dropped here; callers judge by the text alone.
    QString pactl(const QStringList& arguments) const
    {
        QString output;
        server.pactl(arguments, &output);
        return output;
    }
    // The sink inputs as pactl lists them, without the parts that change as they play.
    QString sinkInputs() const
    {
        // The dot stops at a line's end and the leading \s* takes in the line break before it, so
        // each matching line goes whole. What stays, such as volume, mute and sink, can be
        // compared as text before and after a tap.
        return pactl({QStringLiteral("list"), QStringLiteral("sink-inputs")})
            .remove(QRegularExpression(QStringLiteral("\\s*(Latency|Buffer Latency|Sink Latency|Corked).*")));
    }

    // On the fixture's taps unless others are named.
    ObjectID startTap(
        qint64 pid, Ear& ear, ObjectID& ioProc, const QStringList& programNames = {}, ProcessTaps* through = nullptr)
    {
        // Each step needs the id the one before it gave: process, tap, IO block, start. The checks
        // are EXPECT because ASSERT can only be used in a function returning void, and this one
        // returns the tap.
        ProcessTaps& on = through ? *through : *taps;
        ObjectID process = unknownObject;
        EXPECT_EQ(on.processObject(qint32(pid), process), status::ok);
        // spectrumStreams() searches for this very name, so the two texts must change together.
        TapDescription description{
            process, QStringLiteral("Tallowmere Music Spectrum"), programNames, true, true, false};
        ObjectID tap = unknownObject;
        EXPECT_EQ(on.createTap(description, tap), status::ok);
        // The block keeps a reference to the ear, so the ear has to live until the tap is stopped.
        EXPECT_EQ(on.createIOBlock(
                      tap, [&ear](const TapBuffer* b, std::size_t n) { ear.hear(b, n); }, ioProc),
            status::ok);
        EXPECT_EQ(on.start(tap, ioProc), status::ok);
        return tap;
    }

    // A column of the short listing of `kind` in the row whose column `key` is `value`.
    QString shortColumn(const QString& kind, int key, const QString& value, int column) const
    {
        // Columns count from 0 and are separated by tabs. A row too short for either column, such
        // as the blank one after the last line break, is passed over instead of being read out of
        // range. No match gives an empty string.
        for (const QString& line :
            pactl({QStringLiteral("list"), QStringLiteral("short"), kind}).split(QLatin1Char('\n'))) {
            const QStringList fields = line.split(QLatin1Char('\t'));
            if (fields.size() > std::max(key, column) && fields[key] == value)
                return fields[column];
        }
        return {};
    }
    double sinkRate(const QString& sink) const
    {
        const QString format = shortColumn(QStringLiteral("sinks"), 1, sink, 3); // "s16le 2ch 44100Hz"
        // Section 2 of the sample format is "44100Hz", which leaves 44100. A sink that is not
        // listed gives 0.
        return format.section(QLatin1Char(' '), 2).remove(QStringLiteral("Hz")).toDouble();
    }
    // The source the first source output records from.
    QString recordedSource() const
    {
        // Column 1 of a source output is the index of its source, which is then looked up in
        // column 0 of the sources to get the name in column 1. With no source output the index is
        // empty and so is the result, so a caller can keep polling.
        const QString line = pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs")})
                                 .section(QLatin1Char('\n'), 0, 0);
        const QString index = line.section(QLatin1Char('\t'), 1, 1);
        return shortColumn(QStringLiteral("sources"), 0, index, 1);
    }

    int spectrumStreams() const
    {
        // The quotes are part of the search, so only a property whose whole value is the name
        // counts.
        return int(pactl({QStringLiteral("list"), QStringLiteral("source-outputs")})
                       .count(QStringLiteral("\"Tallowmere Music Spectrum\"")));
    }

    // Members are destroyed from the last to the first: the player, then the taps, then the
    // fixture's hold on the connection, and the server at the end. The taps thus go while the
    // server still runs.
    PrivatePulseServer server;
    QString tone;
    std::shared_ptr<PulseConnection> connection;
    std::unique_ptr<PulseProcessTaps> taps;
    QProcess player;
};

} // namespace

TEST_F(PulseProcessTapsTest, HearsThePlayersOwnStreamWithoutChangingIt)
{
    playAsTheStream();
    ASSERT_FALSE(HasFatalFailure());
    // Taken before the tap exists, so any trace the tap leaves on the player's stream shows as a
    // difference later.
    const QString before = sinkInputs();

    Ear ear;
    ObjectID ioProc = unknownObject;
    const ObjectID tap = startTap(player.processId(), ear, ioProc);
    TapFormat format;
    ASSERT_EQ(taps->tapFormat(tap, format), status::ok);
    EXPECT_EQ(format.formatID, tapformat::linearPCM);
    EXPECT_EQ(format.bitsPerChannel, 32u);
    EXPECT_EQ(format.channelsPerFrame, 1u);
    EXPECT_TRUE(format.flags & tapformat::isFloat);
    // The rate is that of the sink, asked from the server, and not the 48000 the player sends.
    EXPECT_EQ(format.sampleRate, sinkRate(QStringLiteral("vesk_null_a")));

    // Half the tone's amplitude: silence cannot reach it, and the tone passes it in its first
    // period.
    ASSERT_TRUE(QTest::qWaitFor([&] { return taps->hearsProcess(tap) && ear.maximum() > 0.05f; }, patience));
    // Between 0.08 and 0.12, so the tone arrives at about its own level, neither scaled nor
    // doubled.
    EXPECT_NEAR(ear.maximum(), 0.1, 0.02);
    EXPECT_EQ(spectrumStreams(), 1);
    EXPECT_EQ(sinkInputs(), before) << "the player keeps its volume, mute and sink";

    EXPECT_EQ(taps->stop(tap, ioProc), status::ok);
    EXPECT_FALSE(taps->hearsProcess(tap));
    // The tap stops hearing at once, but the server drops the stream in its own time, so this is
    // polled.
    EXPECT_TRUE(QTest::qWaitFor([&] { return spectrumStreams() == 0; }, patience));
    EXPECT_EQ(taps->destroyIOBlock(tap, ioProc), status::ok);
    EXPECT_EQ(taps->destroyTap(tap), status::ok);
    // The id of a destroyed tap is refused, not answered with the old format.
    EXPECT_EQ(taps->tapFormat(tap, format), status::badObject);
}

TEST_F(PulseProcessTapsTest, FeedsSilenceUntilAChildPlaysAndFollowsItsMoves)
{
    // The delay lets the tap start before there is a stream to bind to. The pid handed over below
    // is the shell's, while the stream will belong to its child.
    play(QStringLiteral("vesk_null_a"), 1.5);
    Ear ear;
    ObjectID ioProc = unknownObject;
    const ObjectID tap = startTap(player.processId(), ear, ioProc);

    // Nothing plays yet: silence, every 0.05 s.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ear.samples() > 4800; }, patience));
    // Silence comes as delivered zero samples, so the count grows although nothing is bound.
    EXPECT_FALSE(taps->hearsProcess(tap));
    EXPECT_EQ(ear.maximum(), 0.0f);

    // The shell's child starts playing: the tap binds to it as it appears.
    ASSERT_TRUE(QTest::qWaitFor([&] { return taps->hearsProcess(tap) && ear.maximum() > 0.05f; }, patience));

    EXPECT_EQ(recordedSource(), QStringLiteral("vesk_null_a.monitor"));

    // Moved to the other sink, it is heard there.
    const QRegularExpression index(QStringLiteral("Sink Input #(\\d+)"));
    const QString input = index.match(sinkInputs()).captured(1);
    ASSERT_FALSE(input.isEmpty());
    ASSERT_EQ(server.pactl({QStringLiteral("move-sink-input"), input, QStringLiteral("vesk_null_b")}), 0);
    // The reset has to wait for the new source; otherwise a last cycle from the old sink could
    // pass for sound from the new one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recordedSource() == QStringLiteral("vesk_null_b.monitor"); }, patience));
    ear.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return taps->hearsProcess(tap) && ear.peak() > 0.05f; }, patience));
    // The stream on the old monitor is gone, not kept beside the new one.
    EXPECT_EQ(spectrumStreams(), 1);

    // The player ends: silence again, and no stream of the tap's is left behind.
    const QRegularExpression pid(QStringLiteral("application.process.id = \"(\\d+)\""));
    const int child = pid.match(sinkInputs()).captured(1).toInt();
    // Without a match toInt() gives 0, and kill(0, ...) would signal the test's own process group.
    ASSERT_GT(child, 0);
    ::kill(child, SIGKILL);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !taps->hearsProcess(tap); }, patience));
    // Reset only after the tap has let go, so the end of the tone is not counted as part of the
    // silence.
    ear.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ear.samples() > 4800; }, patience));
    EXPECT_EQ(ear.maximum(), 0.0f);
    EXPECT_EQ(spectrumStreams(), 0);
    EXPECT_EQ(taps->stop(tap, ioProc), status::ok);
    EXPECT_EQ(taps->destroyTap(tap), status::ok);
}

TEST_F(PulseProcessTapsTest, AProgramNameFindsTheStreamOfASandboxedPlayer)
{
    // The player's process (a sandbox's) has no stream; the stream's process is no child of it.
    QProcess sandbox;
    sandbox.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(sandbox.waitForStarted());
    play(QStringLiteral("vesk_null_a"));
    // The stream must be there before either case starts, or the name that should not match would
    // prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sinkInputs().contains(QStringLiteral("pacat")); }, patience));

    struct Case {
        QStringList names;
        bool hears;
    };
    // "PACAT" finds "pacat", so letter case does not matter; a name that fits no stream leaves the
    // tap unbound even though one is playing.
    for (const Case& c : {Case{{QStringLiteral("PACAT")}, true}, Case{{QStringLiteral("rhythmbox")}, false}}) {
        Ear ear;
        ObjectID ioProc = unknownObject;
        const ObjectID tap = startTap(sandbox.processId(), ear, ioProc, c.names);
        // Heard once bound; else only silence, long after a binding would have come.
        if (c.hears)
            EXPECT_TRUE(QTest::qWaitFor([&] { return taps->hearsProcess(tap) && ear.maximum() > 0.05f; }, patience));
        else
            EXPECT_TRUE(QTest::qWaitFor([&] { return ear.samples() > 44100; }, patience));
        EXPECT_EQ(taps->hearsProcess(tap), c.hears);
        EXPECT_EQ(ear.maximum() > 0.05f, c.hears);
        // Stopped within the round, because the ear its block refers to ends with the round.
        taps->stop(tap, ioProc);
        taps->destroyTap(tap);
    }
    sandbox.kill();
    sandbox.waitForFinished();
}

TEST_F(PulseProcessTapsTest, ATapAskedForBeforeTheConnectionIsReadyWaitsForIt)
{
    PulseConnection::Options options;
    options.server = server.serverAddress();
    auto fresh = std::make_shared<PulseConnection>(options);
    // Nothing waits for ready() here, so processObject() itself has to hold out until the
    // connection is up instead of answering notRunning.
    PulseProcessTaps early(fresh);
    ObjectID process = unknownObject;
    EXPECT_EQ(early.processObject(qint32(::getpid()), process), status::ok);
    // The object of a process is its pid as a number.
    EXPECT_EQ(process, ObjectID(::getpid()));
}

TEST(PulseProcessTaps, EveryStepFailsWithoutASoundServer)
{
    PulseConnection::Options options;
    // No socket exists at this path, so the connection never becomes ready.
    options.server = vesk::test::TestEnvironment::current().home() + QStringLiteral("/no-server");
    auto connection = std::make_shared<PulseConnection>(options);
    PulseProcessTaps taps(connection);
    ObjectID process = unknownObject;
    EXPECT_EQ(taps.processObject(qint32(::getpid()), process), status::notRunning);
    ObjectID tap = unknownObject;
    // The pid goes in directly, because the step before gave no process object.
    EXPECT_EQ(taps.createTap(TapDescription{ObjectID(::getpid()), QStringLiteral("t"), {}, true, true, false}, tap),
        status::notRunning);
    EXPECT_FALSE(taps.hearsProcess(tap));
}

// The programs' taps come from the audio module, on the same connection as its objects.
TEST_F(PulseProcessTapsTest, TheModulesTapsHearThePlayerBesideItsObjects)
{
    const QByteArray savedServer = qgetenv("PULSE_SERVER");
    // The module is given no address, so the environment has to name the private server until the
    // first call below has loaded it.
    server.exportEnvironment();
    AudioBackend backend = AudioBackend::fromModule();
    // The first call loads the module, whose connection finds the server as the program's would.
    quint32 size = 0;
    EXPECT_EQ(backend.objects->propertyDataSize(systemObject, address::devices, size), status::ok);
    // Put back as soon as the module is connected, so that only its loading sees the changed
    // variable.
    qputenv("PULSE_SERVER", savedServer);
    EXPECT_GT(size, 0u) << "the server's sinks";

    playAsTheStream();
    ASSERT_FALSE(HasFatalFailure());
    Ear ear;
    ObjectID ioProc = unknownObject;
    // The module's taps replace the fixture's, while the player and the pactl checks stay those of
    // the fixture.
    const ObjectID tap = startTap(player.processId(), ear, ioProc, {}, backend.taps.get());
    ASSERT_TRUE(QTest::qWaitFor([&] { return backend.taps->hearsProcess(tap) && ear.maximum() > 0.05f; }, patience));
    EXPECT_EQ(spectrumStreams(), 1);
    EXPECT_EQ(backend.taps->stop(tap, ioProc), status::ok);
    EXPECT_EQ(backend.taps->destroyIOBlock(tap, ioProc), status::ok);
    EXPECT_EQ(backend.taps->destroyTap(tap), status::ok);
}

TEST(AudioBackend, WithoutTheModuleTheSoundServerCannotBeReachedAndTheLogSaysWhyOnce)
{
    // Has to exist before the backend is made, so that no warning escapes the count.
    vesk::test::ExpectedWarnings warnings("vesk.platform.audio");
    AudioBackend backend = AudioBackend::fromModule("libtallowmere-no-such-audio.so");
    ObjectID process = unknownObject;
    EXPECT_EQ(backend.taps->processObject(qint32(::getpid()), process), status::notRunning);
    EXPECT_FALSE(backend.taps->hearsProcess(1));
    quint32 size = 0;
    EXPECT_EQ(backend.objects->propertyDataSize(systemObject, address::devices, size), status::notRunning);
    EXPECT_EQ(backend.objects->errorText(status::notRunning), QStringLiteral("The sound server could not be reached."));
    // Several calls failed above, on both the taps and the objects, yet the reason was logged a
    // single time.
    EXPECT_EQ(warnings.count(), 1);
}
