/*
 * Exercises the frame file through which one process shares a player's spectrum with others: the
 * publisher writes levels and a heartbeat, and a reader copies them. The fixture opens a
 * SpectrumExchange on the file beside the snapshot, and tests step it through publishOrRead and
 * resign while a FrameFile on the same path plants or inspects what the file holds. Who publishes
 * depends on the publisher id in the file, the age of its heartbeat, whether that process exists
 * and a flock on the file. Time comes from a ManualClock, so a test sets a heartbeat's age exactly
 * instead of waiting for it.
 */
#include "app/music/SpectrumExchange.h"

#include "platform/clock/ManualClock.h"
#include "shared/VeskSnapshot.h"
#include "tests/music/FrameFile.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFileInfo>

#include <functional>

#include <gtest/gtest.h>

#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <unistd.h>

namespace vesk::test {

namespace {

using Snapshot = ProcessSpectrumTap::Snapshot;

// A live process of the same user that is not this one, and a process id nothing has.
const qint32 otherLive = otherLiveProcess();
// The largest qint32 lies far above the highest process id Linux hands out, so a holder with this
// id counts as gone.
constexpr qint32 nobody = std::numeric_limits<qint32>::max();
constexpr qint32 player = 4242;

// Gives all bands the same level, so a test may check whichever index it likes. The status stays
// text here; turning it into a SpectrumState is left to the exchange.
Snapshot snapshot(const char* status, float level)
{
    Snapshot s;
    s.status = QString::fromLatin1(status);
    s.levels.fill(level);
    return s;
}

class SpectrumExchangeTest : public ::testing::Test {
protected:
    // EXPECT is used because ASSERT needs a function returning void. Without a sibling path the
    // test is marked failed and the path is empty.
    static QString framePath()
    {
        const auto sibling = VeskSnapshot::sibling(QString::fromLatin1(SpectrumExchange::fileName));
        EXPECT_TRUE(sibling);
        return sibling.value_or(QString());
    }

    // Members are initialised in this order: the exchange needs both the clock and the path, and
    // is destroyed before either of them.
    platform::clock::ManualClock clock;
    QString path = framePath();
    std::unique_ptr<SpectrumExchange> exchange = SpectrumExchange::open(path, clock);
    FrameFile file{path};
};

} // namespace

TEST_F(SpectrumExchangeTest, TheFrameFileLiesBesideTheSnapshotAsAPrivatePage)
{
    const auto made = SpectrumExchange::make(clock);
    ASSERT_TRUE(made);
    // The name is spelled out here instead of taken from SpectrumExchange::fileName, so changing
    // that constant fails the test. Programs only find each other's frame under the same name.
    const QFileInfo info(*VeskSnapshot::sibling(QStringLiteral("music-spectrum.frame")));
    EXPECT_EQ(info.dir(), QFileInfo(*VeskSnapshot::file()).dir());
    EXPECT_EQ(info.size(), 4096);
    // Masks out read and write for the owner and the current user. What remains, such as execute,
    // group and other bits, must be empty.
    EXPECT_EQ(info.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ReadOwner | QFile::WriteOwner),
        QFile::Permissions());
    // A missing folder is not created: open gives back nothing.
    EXPECT_FALSE(SpectrumExchange::open(TestEnvironment::current().home() + QStringLiteral("/missing/frame"), clock));
}

TEST_F(SpectrumExchangeTest, ShortAndForeignFilesBecomeAFrameKeepingTheirStart)
{
    // One size lies below the page of 4096 bytes and one above it, so the first file has to grow
    // and the second has to shrink. The first 10 bytes survive both ways.
    for (const qint64 size : {qint64(10), qint64(9000)}) {
        const QString other = path + QStringLiteral(".other");
        QFile garbage(other);
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly | QIODevice::Truncate));
        garbage.write(QByteArray(size, '\x7f'));
        garbage.close();
        EXPECT_TRUE(SpectrumExchange::open(other, clock));
        EXPECT_EQ(QFileInfo(other).size(), 4096);
        EXPECT_EQ(FrameFile(other).bytes().left(10), QByteArray(10, '\x7f'));
    }
}

TEST_F(SpectrumExchangeTest, AFrameCutShortByAnotherProcessReadsAsZeros)
{
    // Any process of the user can cut the file; neither role may fault on it.
    ASSERT_TRUE(exchange->publishOrRead(snapshot("listening", 0.5f), player));
    // A cut to 0 leaves nothing, while a cut to 20 ends inside the header. In both cases the next
    // step has to restore the full frame.
    for (const qint64 size : {qint64(0), qint64(20)}) {
        SCOPED_TRACE(size);
        ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), size), 0);
        clock.advance(0.05);
        const auto published = exchange->publishOrRead(snapshot("listening", 0.5f), player);
        ASSERT_TRUE(published);
        EXPECT_TRUE(published->publishing);
        EXPECT_FLOAT_EQ(published->levels[16], 0.5f);
        EXPECT_EQ(file.publisher(), qint32(::getpid()));
        EXPECT_FLOAT_EQ(file.level(16), 0.5f);

        // A reader of a live publisher whose file was cut after its header.
        exchange->resign();
        // A live id and a current heartbeat make this process a reader, now that it has resigned.
        file.publish(otherLive, player, clock.uptime(), 2, 0.5f);
        // A cut to 0 would erase the publisher as well and leave the role vacant, so the first
        // round keeps 24 bytes: the header stays and the levels are gone.
        ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), size == 0 ? 24 : size), 0);
        const auto read = exchange->publishOrRead(snapshot("listening", 0.25f), player);
        ASSERT_TRUE(read);
        EXPECT_FALSE(read->publishing);
        EXPECT_EQ(read->levels, SpectrumAnalysis::Levels{});
        // Publisher 0 makes the role vacant again; otherwise the next round would start as a
        // reader and its first check of publishing would fail.
        file.publish(0, 0, 0, 0, 0);
    }
}

TEST_F(SpectrumExchangeTest, AnythingButAPrivateFileOfOursIsReplacedNotWrittenThrough)
{
    // The fixture's exchange is let go first, since each case puts its own entry at the path and
    // opens a new exchange on it.
    exchange.reset();
    const QString victim = TestEnvironment::current().home() + QStringLiteral("/victim");
    const QByteArray victimBytes("the user's own file, 40 bytes long......");
    const QByteArray encoded = QFile::encodeName(path);
    struct Case {
        const char* name;
        std::function<bool()> plant; // puts the entry at the frame's path
    };
    const Case cases[] = {
        {"symbolic link", [&] { return QFile::link(victim, path); }},
        {"hard link", [&] { return ::link(QFile::encodeName(victim).constData(), encoded.constData()) == 0; }},
        {"named pipe", [&] { return ::mkfifo(encoded.constData(), 0600) == 0; }},
        {"another user's file",
            [&] {
                if (::geteuid() != 0)
                    return false; // only root can give a file away
                QFile other(path);
                // The planted file already has the frame's size of 4096 bytes, so its size cannot
                // be the reason it gets replaced.
                return other.open(QIODevice::WriteOnly) && other.write(QByteArray(4096, 'x')) == 4096
                    && ::chown(encoded.constData(), 65534, 65534) == 0;
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both names go before each case. A hard link left over would otherwise let the rewriting
        // of the victim reach the file at the frame's path too.
        QFile::remove(path);
        QFile::remove(victim);
        QFile original(victim);
        ASSERT_TRUE(original.open(QIODevice::WriteOnly));
        original.write(victimBytes);
        original.close();
        // Only the case of another user's file may fail to be planted, as it needs root. For the
        // other names this comparison fails, so a broken setup is not passed over silently.
        if (!c.plant()) {
            EXPECT_STREQ(c.name, "another user's file") << "could not plant the entry";
            continue;
        }
        const auto opened = SpectrumExchange::open(path, clock);
        ASSERT_TRUE(opened);
        ASSERT_TRUE(opened->publishOrRead(snapshot("listening", 0.5f), player));

        // lstat looks at the entry itself. With stat, a symbolic link still in place would show
        // the regular file behind it and pass.
        struct stat info {};
        ASSERT_EQ(::lstat(encoded.constData(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        // A frame still sharing its inode with the victim would count two links.
        EXPECT_EQ(info.st_nlink, 1u);
        EXPECT_EQ(info.st_uid, ::geteuid());
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_EQ(info.st_size, 4096);
        EXPECT_EQ(file.publisher(), qint32(::getpid()));
        QFile after(victim);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        // The publication above wrote a whole frame, so a write through either link would show up
        // in these bytes.
        EXPECT_EQ(after.readAll(), victimBytes);
    }
}

TEST_F(SpectrumExchangeTest, ANewFileMakesThisProcessThePublisher)
{
    struct Case {
        std::optional<Snapshot> snapshot;
        SpectrumState state;
        qint32 code;
        float level;
    };
    // The cases share one exchange, which keeps the role from one to the next. With no snapshot
    // the frame says starting with zero levels, and an unknown status also becomes starting, code
    // 1.
    const Case cases[] = {
        {std::nullopt, SpectrumState::starting, 1, 0}, {snapshot("starting", 0.25f), SpectrumState::starting, 1, 0.25f},
        {snapshot("listening", 0.5f), SpectrumState::listening, 2, 0.5f},
        {snapshot("unavailable", 0), SpectrumState::unavailable, 3, 0},
        {snapshot("bogus", 2.5f), SpectrumState::starting, 1, 1.0f}, // written raw, read back clamped
    };
    for (const Case& c : cases) {
        // Moving the clock gives each case its own heartbeat, so one left from the case before
        // cannot pass the check below.
        clock.advance(0.05);
        const auto outcome = exchange->publishOrRead(c.snapshot, player);
        ASSERT_TRUE(outcome);
        EXPECT_TRUE(outcome->publishing);
        EXPECT_EQ(outcome->state, c.state);
        EXPECT_FLOAT_EQ(outcome->levels[16], c.level);
        EXPECT_EQ(file.publisher(), qint32(::getpid()));
        EXPECT_EQ(file.player(), player);
        EXPECT_EQ(file.heartbeat(), clock.uptime());
        EXPECT_EQ(file.state(), c.code);
    }
}

TEST_F(SpectrumExchangeTest, ThePublisherRoleIsTakenOnlyFromAVacantOrStaleHolder)
{
    // Comparisons with NaN are false, so a test for an age above one second would not by itself
    // find such a heartbeat stale. The case demands that it is.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        qint32 publisher;
        double age; // seconds before now; negative is in the future
        bool takes;
    };
    // Ages from zero up to and including one second keep a live holder in place: 1.0 still reads,
    // 1.0001 takes over. A heartbeat ahead of the clock counts as stale, and a fresh one does not
    // help a process that no longer exists.
    const Case cases[] = {
        {"vacant", 0, 0, true},
        {"own id", qint32(::getpid()), 0, true},
        {"negative id", -1, 0, true},
        {"live and fresh", otherLive, 0, false},
        {"exactly one second old", otherLive, 1.0, false},
        {"just over one second old", otherLive, 1.0001, true},
        {"from the future", otherLive, -0.5, true},
        {"not a number", otherLive, nan, true},
        {"gone", nobody, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        file.publish(c.publisher, player, clock.uptime() - c.age, 2, 0.5f);
        // This process offers 0.25 while the file holds 0.5, so the returned level tells whether
        // it published or copied.
        const auto outcome = exchange->publishOrRead(snapshot("listening", 0.25f), player);
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->publishing, c.takes);
        EXPECT_FLOAT_EQ(outcome->levels[0], c.takes ? 0.25f : 0.5f);
        EXPECT_EQ(file.publisher(), c.takes ? qint32(::getpid()) : c.publisher);
    }
}

TEST_F(SpectrumExchangeTest, AReaderCopiesOnlyItsOwnPlayersLevelsClamped)
{
    struct Case {
        qint32 fileState;
        qint32 filePlayer;
        float fileLevel;
        SpectrumState state;
        float level;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Codes 2 and 3 map to listening and unavailable; 1 and the unknown 0 and 7 give starting.
    // Levels are held to 0 to 1, so 2.5 becomes 1 and -1 becomes 0. Infinity becomes 0 like NaN,
    // not 1.
    const Case cases[] = {
        {2, player, 0.5f, SpectrumState::listening, 0.5f},
        {3, player, 0.5f, SpectrumState::unavailable, 0.5f},
        {1, player, 0.5f, SpectrumState::starting, 0.5f},
        {0, player, 0.5f, SpectrumState::starting, 0.5f},
        {7, player, 0.5f, SpectrumState::starting, 0.5f},
        {2, player, 2.5f, SpectrumState::listening, 1.0f},
        {2, player, -1.0f, SpectrumState::listening, 0.0f},
        {2, player, nan, SpectrumState::listening, 0.0f},
        {2, player, inf, SpectrumState::listening, 0.0f},
        {2, player + 1, 0.5f, SpectrumState::starting, 0.0f}, // another player's, whatever they hold
        {3, player + 1, 0.9f, SpectrumState::starting, 0.0f},
    };
    for (const Case& c : cases) {
        file.publish(otherLive, c.filePlayer, clock.uptime(), c.fileState, c.fileLevel);
        // The snapshot offered here must be ignored: a reader returns what the file says, even
        // when that is another player's frame and the result is just starting with zeros.
        const auto outcome = exchange->publishOrRead(snapshot("listening", 0.25f), player);
        ASSERT_TRUE(outcome);
        EXPECT_FALSE(outcome->publishing);
        EXPECT_EQ(outcome->state, c.state);
        EXPECT_FLOAT_EQ(outcome->levels[3], c.level) << c.fileLevel;
        EXPECT_EQ(file.publisher(), otherLive);
        EXPECT_EQ(file.player(), c.filePlayer);
    }
}

TEST_F(SpectrumExchangeTest, ThePublisherHoldsTheLockUntilItStopsPublishing)
{
    // A flock belongs to the open file description, so a second open in this process competes for
    // the lock just as another program would.
    const int other = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(other, 0);
    // Tries the lock without blocking and gives it back at once, so that probing does not keep the
    // exchange from taking it later.
    const auto lockable = [&] {
        if (::flock(other, LOCK_EX | LOCK_NB) != 0)
            return false;
        ::flock(other, LOCK_UN);
        return true;
    };

    // Held from the first publication to the resignation.
    exchange->publishOrRead(snapshot("listening", 0.5f), player);
    EXPECT_FALSE(lockable());
    clock.advance(0.05);
    exchange->publishOrRead(snapshot("listening", 0.5f), player);
    EXPECT_FALSE(lockable());
    exchange->resign();
    EXPECT_TRUE(lockable());

    // A busy lock is another program publishing: its levels are read and nothing is written.
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    file.publish(otherLive, player, clock.uptime(), 2, 0.75f);
    // The whole file is compared, so even a refreshed heartbeat or a cleared publisher would be
    // noticed.
    const QByteArray before = file.bytes();
    const auto read = exchange->publishOrRead(snapshot("unavailable", 0), player);
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->publishing);
    EXPECT_FLOAT_EQ(read->levels[5], 0.75f);
    exchange->resign();
    EXPECT_EQ(file.bytes(), before);

    // Its holder stops ticking: taken over without the lock once the heartbeat is stale ...
    clock.advance(1.5);
    const auto taken = exchange->publishOrRead(snapshot("listening", 0.25f), player);
    ASSERT_TRUE(taken);
    EXPECT_TRUE(taken->publishing);
    EXPECT_EQ(file.publisher(), qint32(::getpid()));
    // ... and the lock follows once the stalled holder lets it go.
    ::flock(other, LOCK_UN);
    clock.advance(0.05);
    // A publisher without the lock tries for it again on a later step, so one more publication is
    // enough to hold it.
    exchange->publishOrRead(snapshot("listening", 0.25f), player);
    EXPECT_FALSE(lockable());

    // Stalled itself while holding the lock and taken over, this process reads and lets the lock go.
    clock.advance(1.5);
    // This process last wrote 1.5 seconds ago, while the planted heartbeat is current, so the
    // other holder is fresh and keeps the role.
    file.publish(otherLive, player, clock.uptime(), 2, 0.75f);
    const auto after = exchange->publishOrRead(snapshot("listening", 0.25f), player);
    ASSERT_TRUE(after);
    EXPECT_FALSE(after->publishing);
    EXPECT_FLOAT_EQ(after->levels[5], 0.75f);
    EXPECT_EQ(file.publisher(), otherLive);
    EXPECT_TRUE(lockable());
    ::close(other);
}

TEST_F(SpectrumExchangeTest, ResignClearsOnlyOwnRole)
{
    exchange->publishOrRead(snapshot("listening", 0.5f), player);
    const QByteArray published = file.bytes();
    exchange->resign();
    EXPECT_EQ(file.publisher(), 0);
    // The publisher id fills the first four bytes. Skipping them shows that resigning leaves the
    // player, heartbeat, state and levels as they were.
    EXPECT_EQ(file.bytes().mid(4), published.mid(4)); // nothing else is written

    file.publish(otherLive, player, clock.uptime(), 2, 0.5f);
    const QByteArray others = file.bytes();
    exchange->resign();
    // With another process's id in the file, resigning must not vacate the role for it.
    EXPECT_EQ(file.bytes(), others);
}

} // namespace vesk::test
