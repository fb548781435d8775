// The music link's costs: one full read of a real player (mpv with its MPRIS script on a private
// bus), and the cover reduction of a 3000 by 3000 JPEG against djpeg | cjpeg doing the same.
#include "app/music/MusicLink.h"
#include "platform/clock/SystemClock.h"
#include "platform/executor/ThreadPoolExecutor.h"
#include "platform/players/linux/MprisPlayers.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cmath>

namespace {

using namespace vesk;

// Counts the calls that reach the player from the main thread; the link must make none.
class WatchedPlayers final : public platform::players::Players {
public:
    // Keeps only a reference, so the wrapped players must outlive this object.
    explicit WatchedPlayers(platform::players::Players& inner) : m_inner(inner) {}
    std::optional<qint64> ownerPid(const platform::players::PlayerMatch& match) const override
    {
        return m_inner.ownerPid(match);
    }
    qint32 authorize(const platform::players::Target& target, bool ask) override
    {
        // Counted before the call is passed on, so a call that fails is counted too.
        note();
        return m_inner.authorize(target, ask);
    }
    platform::players::Reply send(const platform::players::Event& event) override
    {
        note();
        return m_inner.send(event);
    }
    // Starts at zero with the object and is never reset, so the warm-up reads before the timed
    // loop count as well.
    std::atomic<int> mainThreadCalls = 0;

private:
    void note()
    {
        // Compares with the thread the application object lives in, so the application must exist
        // before the first call.
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            ++mainThreadCalls;
    }
    platform::players::Players& m_inner;
};

// Keeps the main thread's events running between checks, without sleeping. The condition is
// evaluated once more for the result, so it runs at least twice even when it holds at once, and it
// must bear being repeated.
bool waitFor(const std::function<bool()>& done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// One application and one desktop setting for the whole run: GIO reads the settings folder once.
QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "MusicBench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir config;
    // A static initialiser runs this once, on the first call. Each benchmark calls application()
    // first, so the folder is set and the default player for audio/mpeg written before any link is
    // used.
    static const bool written = [] {
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        QFile mime(config.filePath(QStringLiteral("mimeapps.list")));
        return mime.open(QIODevice::WriteOnly) && mime.write("[Default Applications]\naudio/mpeg=mpv.desktop\n") > 0;
    }();
    Q_UNUSED(written);
    return app;
}

void FullReadOfMpv(benchmark::State& state)
{
    application();
    QTemporaryDir dir;
    QProcess daemon;
    // With --nofork the daemon stays this process's child, so it can be killed at the end. It
    // prints its address on standard output, and the first line read from it is what the player
    // and the bench both connect to.
    daemon.start(QStringLiteral("dbus-daemon"),
        {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
            "--address=unix:dir=" + dir.path()});
    if (!daemon.waitForReadyRead(5000)) {
        state.SkipWithError("no dbus-daemon");
        return;
    }
    const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
    QImage cover(600, 600, QImage::Format_RGB32);
    cover.fill(Qt::darkMagenta);
    cover.save(dir.filePath(QStringLiteral("cover.jpg")), "JPEG");
    QFile tone(dir.filePath(QStringLiteral("tone.wav")));
    tone.open(QIODevice::WriteOnly);
    // 120 seconds at 8000 frames per second make 960000 frames, or 1920000 bytes of 16-bit mono.
    const int frames = 8000 * 120;
    QByteArray header("RIFF");
    // Copies the value's bytes as they lie in memory, which matches WAV's byte order on a
    // little-endian machine.
    const auto le32 = [](quint32 v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); };
    const auto le16 = [](quint16 v) { return QByteArray(reinterpret_cast<const char*>(&v), 2); };
    // The RIFF size is the data plus the 36 header bytes that follow that field, here 1920036. The
    // format part says PCM, one channel, 8000 Hz, 16000 bytes per second, 2 bytes per frame and 16
    // bits per sample.
    header += le32(36 + frames * 2) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(8000) + le32(16000) + le16(2)
        + le16(16) + "data" + le32(frames * 2);
    tone.write(header);
    tone.write(QByteArray(frames * 2, '\0'));
    // Closing flushes the samples to disk before mpv opens the file.
    tone.close();

    QProcess mpv;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only mpv's environment gets the private bus; the bench reaches it through the explicit
    // address below.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    mpv.setProcessEnvironment(env);
    mpv.start(QStringLiteral("mpv"),
        {QStringLiteral("--no-config"), QStringLiteral("--script=/usr/lib/mpv-mpris/mpris.so"),
            QStringLiteral("--no-video"), QStringLiteral("--ao=null"), QStringLiteral("--no-terminal"),
            tone.fileName()});
    // Qt keeps connections by name and returns the existing one for a name in use. The disconnect
    // at the end is what lets the next repetition reach its own new bus under the same name.
    QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("bench"));
    platform::players::MprisPlayers mpris(bus);
    WatchedPlayers players(mpris);
    // Comparing process ids makes sure that the player found on the bus is the mpv started above.
    if (!waitFor([&] { return mpris.ownerPid(Music::player(MusicSource::appleMusic)) == mpv.processId(); }, 10000)) {
        state.SkipWithError("mpv did not appear on the bus");
        return;
    }
    platform::clock::SystemClock clock;
    platform::executor::ThreadPoolExecutor actor(1);
    MusicLink link(players, clock, actor);
    // Turns the asynchronous read into a blocking one: the callback stores the result and quits
    // the local loop. There is no timeout, so it relies on the callback coming, and coming once
    // exec() is running. Only a reading with a duration counts as full.
    const auto readOnce = [&] {
        std::optional<MusicLink::ReadResult> result;
        QEventLoop loop;
        link.read(mpv.processId(), MusicSource::appleMusic, [&](MusicLink::ReadResult r) {
            result = std::move(r);
            loop.quit();
        });
        loop.exec();
        return result && result->reading && result->reading->duration;
    };
    // Early reads may lack a duration while mpv is still loading, so reading is repeated until one
    // is complete. Timing starts after that.
    if (!waitFor(readOnce, 10000)) {
        state.SkipWithError("mpv gave no full reading");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(readOnce());
    state.counters["mainThreadCalls"] = players.mainThreadCalls.load();
    mpv.kill();
    mpv.waitForFinished();
    // The pool must be idle before the link, the players and the clock it may still be using are
    // destroyed. The bus goes last, after its clients.
    actor.waitForDone();
    QDBusConnection::disconnectFromBus(QStringLiteral("bench"));
    daemon.kill();
    daemon.waitForFinished();
}
// Real time is used because the main thread mostly waits in an event loop, and its CPU time would
// miss that wait.
BENCHMARK(FullReadOfMpv)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

// A photo-like 3000 by 3000 cover: gradients with fine noise.
QByteArray largeJpeg()
{
    QImage image(3000, 3000, QImage::Format_RGB32);
    // The fixed seed gives the same pixels on each call, so both cover benchmarks reduce the same
    // picture.
    QRandomGenerator random(11);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int n = static_cast<int>(random.bounded(24));
            // The mask wraps red and green where the noise passes 255: at x = 2999 with n = 23,
            // 249 + 23 = 272 becomes 16. Blue peaks at 5998 / 24 = 249 and does not wrap.
            line[x] = qRgb((x / 12 + n) & 255, (y / 12 + n) & 255, ((x + y) / 24) & 255);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

void ThumbnailOf3000Jpeg(benchmark::State& state)
{
    application();
    // Built outside the loop, so drawing and encoding the large picture are not timed.
    const QByteArray input = largeJpeg();
    for (auto _ : state)
        benchmark::DoNotOptimize(MusicLink::thumbnail(input));
}
BENCHMARK(ThumbnailOf3000Jpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

// Runs the two command-line tools on the same picture, scaling 3000 pixels to 750. Each iteration
// includes starting both processes and reading the file, which the in-memory thumbnail does not
// pay for.
void DjpegQuarterThenCjpeg84(benchmark::State& state)
{
    application();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cover.jpg"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(largeJpeg());
    file.close();
    for (auto _ : state) {
        QProcess djpeg, cjpeg;
        // The pipe must be set before either process starts. The pixels then go from djpeg to
        // cjpeg without passing through this process.
        djpeg.setStandardOutputProcess(&cjpeg);
        djpeg.start(QStringLiteral("djpeg"), {QStringLiteral("-scale"), QStringLiteral("1/4"), path});
        cjpeg.start(QStringLiteral("cjpeg"), {QStringLiteral("-quality"), QStringLiteral("84")});
        djpeg.waitForFinished();
        cjpeg.waitForFinished();
        benchmark::DoNotOptimize(cjpeg.readAllStandardOutput());
    }
}
// The work happens in child processes, so only real time shows it.
BENCHMARK(DjpegQuarterThenCjpeg84)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
