// The frame-file election between two programs: a test peer writes, this process copies, and takes
// over once the writer is gone or its heartbeat stale.
#include "app/music/SpectrumExchange.h"
#include "platform/clock/SystemClock.h"
#include "shared/VeskSnapshot.h"
#include "tests/music/FrameFile.h"

#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <QFile>

#include <signal.h>

namespace vesk::test {

namespace {

constexpr qint32 player = 4242;

// True once the kernel shows the process stopped; a SIGSTOP is only pending until the process is
// next scheduled, and until then it may still take the lock.
bool isStopped(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype end = line.lastIndexOf(')');
    return end >= 0 && end + 2 < line.size() && (line[end + 2] == 'T' || line[end + 2] == 't');
}

class SpectrumPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        peer.start(QStringLiteral(VESK_SPECTRUM_PEER),
            {QStringLiteral("exchange"), QString::number(player), QStringLiteral("0.5")});
        ASSERT_TRUE(peer.waitForStarted());
        ASSERT_TRUE(exchange);
        ASSERT_TRUE(QTest::qWaitFor([&] { return file.publisher() == qint32(peer.processId()); }, 10000));
    }
    void TearDown() override
    {
        ::kill(pid_t(peer.processId()), SIGCONT);
        peer.kill();
        peer.waitForFinished();
    }

    // Steps every 0.02 s until this process publishes; false when it never does. Until then every
    // step must copy the peer's levels.
    bool stepUntilPublishing(double& heartbeatAge, int timeoutMs = 10000)
    {
        return QTest::qWaitFor(
            [&] {
                const double heartbeat = file.heartbeat();
                const auto outcome = exchange->publishOrRead(std::nullopt, player);
                if (!outcome)
                    return false;
                if (!outcome->publishing) {
                    EXPECT_EQ(outcome->state, SpectrumState::listening);
                    EXPECT_FLOAT_EQ(outcome->levels[8], 0.5f);
                    return false;
                }
                heartbeatAge = clock.uptime() - heartbeat;
                return true;
            },
            timeoutMs);
    }

    platform::clock::SystemClock clock;
    std::unique_ptr<SpectrumExchange> exchange = SpectrumExchange::make(clock);
    FrameFile file{*VeskSnapshot::sibling(QStringLiteral("music-spectrum.frame"))};
    QProcess peer;
};

} // namespace

TEST_F(SpectrumPeer, TheOtherTakesOverOnlyOnceTheHeartbeatIsStale)
{
    // Stopped, the writer still exists and holds the lock: only its heartbeat's age hands the role
    // over. A round that finds the role never handed over lets the writer run again and stops it
    // anew.
    double age = 0;
    bool tookOver = false;
    for (int attempt = 0; attempt < 20 && !tookOver; ++attempt) {
        ASSERT_EQ(::kill(pid_t(peer.processId()), SIGSTOP), 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return isStopped(peer.processId()); }, 5000));
        tookOver = exchange->publishOrRead(std::nullopt, player).has_value() && stepUntilPublishing(age, 4000);
        if (!tookOver) {
            ::kill(pid_t(peer.processId()), SIGCONT);
            QTest::qWait(20);
        }
    }
    ASSERT_TRUE(tookOver);
    EXPECT_GT(age, 1.0);
    EXPECT_LT(age, 3.0); // soon after, allowing for a machine busy with the other tests
    EXPECT_EQ(file.publisher(), qint32(::getpid()));
}

TEST_F(SpectrumPeer, TheOtherTakesOverAfterTheWriterIsKilled)
{
    // Steps copy while the writer lives.
    for (int i = 0; i < 5; ++i) {
        QTest::qWait(60);
        const auto outcome = exchange->publishOrRead(std::nullopt, player);
        if (outcome) {
            EXPECT_FALSE(outcome->publishing);
            EXPECT_FLOAT_EQ(outcome->levels[0], 0.5f);
        }
    }
    ASSERT_EQ(::kill(pid_t(peer.processId()), SIGKILL), 0);
    double age = 0;
    ASSERT_TRUE(stepUntilPublishing(age));
    EXPECT_LT(age, 2.0); // soon after, allowing for a busy machine
    const auto outcome = exchange->publishOrRead(std::nullopt, player);
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->publishing);
    EXPECT_EQ(outcome->state, SpectrumState::starting);
}

} // namespace vesk::test
