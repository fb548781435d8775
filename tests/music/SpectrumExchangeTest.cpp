#include "app/music/SpectrumExchange.h"

#include "platform/clock/ManualClock.h"
#include "shared/VeskSnapshot.h"
#include "tests/music/FrameFile.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <limits>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vesk::test {

namespace {

using Snapshot = ProcessSpectrumTap::Snapshot;

// A live process of the same user that is not this one, and a process id nothing has.
const qint32 otherLive = otherLiveProcess();
constexpr qint32 nobody = std::numeric_limits<qint32>::max();
constexpr qint32 player = 4242;

Snapshot snapshot(const char* status, float level)
{
    Snapshot s;
    s.status = QString::fromLatin1(status);
    s.levels.fill(level);
    return s;
}

class SpectrumExchangeTest : public ::testing::Test {
protected:
    static QString framePath()
    {
        const auto sibling = VeskSnapshot::sibling(QString::fromLatin1(SpectrumExchange::fileName));
        EXPECT_TRUE(sibling);
        return sibling.value_or(QString());
    }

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
    const QFileInfo info(*VeskSnapshot::sibling(QStringLiteral("music-spectrum.frame")));
    EXPECT_EQ(info.dir(), QFileInfo(*VeskSnapshot::file()).dir());
    EXPECT_EQ(info.size(), 4096);
    EXPECT_EQ(info.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ReadOwner | QFile::WriteOwner),
        QFile::Permissions());
    EXPECT_FALSE(SpectrumExchange::open(TestEnvironment::current().home() + QStringLiteral("/missing/frame"), clock));
}

TEST_F(SpectrumExchangeTest, ShortAndForeignFilesBecomeAFrameKeepingTheirStart)
{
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

TEST_F(SpectrumExchangeTest, ANewFileMakesThisProcessThePublisher)
{
    struct Case {
        std::optional<Snapshot> snapshot;
        SpectrumState state;
        qint32 code;
        float level;
    };
    const Case cases[] = {
        {std::nullopt, SpectrumState::starting, 1, 0}, {snapshot("starting", 0.25f), SpectrumState::starting, 1, 0.25f},
        {snapshot("listening", 0.5f), SpectrumState::listening, 2, 0.5f},
        {snapshot("unavailable", 0), SpectrumState::unavailable, 3, 0},
        {snapshot("bogus", 2.5f), SpectrumState::starting, 1, 1.0f}, // written raw, read back clamped
    };
    for (const Case& c : cases) {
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
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        qint32 publisher;
        double age; // seconds before now; negative is in the future
        bool takes;
    };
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
        const auto outcome = exchange->publishOrRead(snapshot("listening", 0.25f), player);
        ASSERT_TRUE(outcome);
        EXPECT_FALSE(outcome->publishing);
        EXPECT_EQ(outcome->state, c.state);
        EXPECT_FLOAT_EQ(outcome->levels[3], c.level) << c.fileLevel;
        EXPECT_EQ(file.publisher(), otherLive);
        EXPECT_EQ(file.player(), c.filePlayer);
    }
}

TEST_F(SpectrumExchangeTest, ABusyLockGivesNoOutcomeAndChangesNothing)
{
    exchange->publishOrRead(snapshot("listening", 0.5f), player);
    const int other = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    const QByteArray before = file.bytes();
    clock.advance(0.05);
    EXPECT_FALSE(exchange->publishOrRead(snapshot("unavailable", 0), player + 1));
    exchange->resign();
    EXPECT_EQ(file.bytes(), before);
    ::close(other);
    EXPECT_TRUE(exchange->publishOrRead(snapshot("unavailable", 0), player));
}

TEST_F(SpectrumExchangeTest, ResignClearsOnlyOwnRole)
{
    exchange->publishOrRead(snapshot("listening", 0.5f), player);
    const QByteArray published = file.bytes();
    exchange->resign();
    EXPECT_EQ(file.publisher(), 0);
    EXPECT_EQ(file.bytes().mid(4), published.mid(4)); // nothing else is written

    file.publish(otherLive, player, clock.uptime(), 2, 0.5f);
    const QByteArray others = file.bytes();
    exchange->resign();
    EXPECT_EQ(file.bytes(), others);
}

} // namespace vesk::test
