/*
 * Runs jobs through three executors and checks where, when and in what order their results are
 * handed over. A job gets a stop token and returns a value, which goes to a second callback unless
 * the job was stopped. QueuedExecutor does nothing until the test calls `drain` or `turn`, so its
 * order can be checked step by step. ThreadPoolExecutor works on other threads and hands over
 * through the main thread's event loop, so those tests wait with qWaitFor. SerialExecutor sits on
 * top of either one and passes jobs on singly.
 */
#include "platform/executor/QueuedExecutor.h"
#include "platform/executor/SerialExecutor.h"
#include "platform/executor/ThreadPoolExecutor.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <numeric>

using platform::executor::QueuedExecutor;
using platform::executor::SerialExecutor;
using platform::executor::ThreadPoolExecutor;

TEST(QueuedExecutor, RunsNothingUntilDrainedThenHandsResultsOver)
{
    QueuedExecutor executor;
    std::vector<int> results;
    executor.run([](std::stop_token) { return 7; }, [&](int r) { results.push_back(r); });
    executor.run([](std::stop_token) { return 8; }, [&](int r) { results.push_back(r); });
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(executor.pending(), 2u);
    // The count returned is of jobs run, and their hand-overs have been called by the time it
    // returns.
    EXPECT_EQ(executor.drain(), 2);
    EXPECT_EQ(results, (std::vector<int>{7, 8}));
}

// A stop is looked at twice: before the job starts, which then never runs, and after it returns,
// when its result is dropped.
TEST(QueuedExecutor, AStoppedJobHandsNothingOver)
{
    QueuedExecutor executor;
    std::stop_source before;
    std::stop_source during;
    bool beforeRan = false;
    bool handedOver = false;
    bool sawStop = false;
    executor.run([&](std::stop_token) { beforeRan = true; }, [] {}, before.get_token());
    executor.run(
        [&](std::stop_token token) {
            // The job stops itself midway. It still runs to its end and returns 1, since a stop
            // token only asks and does not interrupt.
            during.request_stop();
            sawStop = token.stop_requested();
            return 1;
        },
        [&](int) { handedOver = true; }, during.get_token());
    before.request_stop();
    executor.drain();
    EXPECT_FALSE(beforeRan);
    EXPECT_TRUE(sawStop);
    EXPECT_FALSE(handedOver);
}

TEST(QueuedExecutor, DrainAlsoRunsWorkQueuedByHandOvers)
{
    QueuedExecutor executor;
    int last = 0;
    // The first job hands over 1, and that hand-over queues a second job returning 1 + 1 = 2.
    // `drain` counts both, so it goes on until nothing is left.
    executor.run([](std::stop_token) { return 1; },
        [&](int r) { executor.run([r](std::stop_token) { return r + 1; }, [&](int s) { last = s; }); });
    EXPECT_EQ(executor.drain(), 2);
    EXPECT_EQ(last, 2);
}

TEST(QueuedExecutor, ATurnRunsOnlyWhatWasPostedBeforeItAndSkipsTasksWhoseContextIsGone)
{
    QueuedExecutor executor;
    std::vector<QString> ran;
    QObject context;
    auto gone = std::make_unique<QObject>();
    executor.post([&] {
        ran.push_back(QStringLiteral("first"));
        executor.post([&] { ran.push_back(QStringLiteral("posted by first")); });
    });
    executor.post(&context, [&] { ran.push_back(QStringLiteral("with a context")); });
    executor.post(gone.get(), [&] { ran.push_back(QStringLiteral("context gone")); });
    // The context goes after the task was queued but before the turn, so the check has to be made
    // when the task is due.
    gone.reset();
    executor.run([](std::stop_token) { return 1; }, [&](int) { ran.push_back(QStringLiteral("job")); });
    EXPECT_EQ(executor.pending(), 1u) << "posted tasks are not jobs";

    executor.turn();
    EXPECT_EQ(ran, (std::vector<QString>{QStringLiteral("first"), QStringLiteral("with a context")}))
        << "a task posted during the turn waits for the next; one whose context went is dropped";
    // The task left over from the turn comes first, then the job, which the turn did not touch.
    executor.drain();
    EXPECT_EQ(ran,
        (std::vector<QString>{QStringLiteral("first"), QStringLiteral("with a context"),
            QStringLiteral("posted by first"), QStringLiteral("job")}));
}

TEST(ThreadPoolExecutor, WorksOffTheMainThreadAndHandsOverOnIt)
{
    ThreadPoolExecutor executor;
    QThread* main = QThread::currentThread();
    // Atomic because a worker writes it while the main thread may look. `handOver` is written and
    // read on the main thread alone and needs no such care.
    std::atomic<QThread*> worker{nullptr};
    QThread* handOver = nullptr;
    executor.run(
        [&](std::stop_token) {
            worker = QThread::currentThread();
            return 5;
        },
        [&](int r) {
            EXPECT_EQ(r, 5);
            handOver = QThread::currentThread();
        });
    ASSERT_TRUE(QTest::qWaitFor([&] { return handOver != nullptr; }, 5000));
    EXPECT_NE(worker.load(), main);
    EXPECT_EQ(handOver, main);
}

TEST(ThreadPoolExecutor, ATaskPostedFromAWorkerRunsOnTheMainThreadAtTheNextTurn)
{
    ThreadPoolExecutor executor;
    std::atomic<bool> posted{false};
    // A plain pointer will do, as the posted task runs on the same thread that waits for it.
    QThread* ranOn = nullptr;
    executor.run(
        [&](std::stop_token) {
            executor.post([&] { ranOn = QThread::currentThread(); });
            posted = true;
        },
        [] {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return ranOn != nullptr; }, 5000));
    EXPECT_TRUE(posted.load());
    EXPECT_EQ(ranOn, QThread::currentThread());
}

TEST(ThreadPoolExecutor, OneWorkerRunsJobsInOrder)
{
    ThreadPoolExecutor serial(1);
    // Filled on the worker without a lock. The main thread reads it only after all 20 hand-overs,
    // when no job is left to add to it.
    std::vector<int> order;
    int handed = 0;
    for (int i = 0; i < 20; ++i)
        serial.run(
            [&order, i](std::stop_token) {
                order.push_back(i); // only one worker touches it
                return i;
            },
            [&](int) { ++handed; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return handed == 20; }, 5000));
    std::vector<int> expected(20);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(order, expected);
}

TEST(ThreadPoolExecutor, ResultsAfterDestructionAreDropped)
{
    bool handedOver = false;
    {
        ThreadPoolExecutor executor;
        executor.run([](std::stop_token) { return 1; }, [&](int) { handedOver = true; });
        // Makes sure the job has finished, so its result is already on its way when the executor
        // is destroyed.
        executor.waitForDone();
    }
    // Gives anything still queued for the main thread its chance to run. Without this the flag
    // would stay false even if the result had not been dropped.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(handedOver);
}

TEST(SerialExecutor, RunsOneJobAtATimeInOrderOnAWidePool)
{
    ThreadPoolExecutor pool(4);
    SerialExecutor serial(pool);
    std::atomic<int> running = 0;
    std::atomic<int> overlaps = 0;
    std::vector<int> order;
    std::stop_source skipped;
    for (int i = 0; i < 12; ++i) {
        serial.run(
            [&, i](std::stop_token) {
                // fetch_add returns the value from before, so anything above 0 means another job
                // was inside at the same moment.
                if (running.fetch_add(1) > 0)
                    ++overlaps;
                running.fetch_sub(1);
                return i;
            },
            [&](int r) { order.push_back(r); }, i == 5 ? skipped.get_token() : std::stop_token());
    }
    // Job 5 is stopped before the event loop runs again, so its result is not handed over and 11
    // of the 12 arrive.
    skipped.request_stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return order.size() == 11; }, 5000));
    EXPECT_EQ(overlaps, 0);
    std::vector<int> expected(12);
    std::iota(expected.begin(), expected.end(), 0);
    // The value at index 5 is 5, so this leaves 0 to 4 and 6 to 11.
    expected.erase(expected.begin() + 5);
    EXPECT_EQ(order, expected);
}

TEST(SerialExecutor, AJobStoppedBeforeItsTurnNeverRuns)
{
    QueuedExecutor base;
    std::stop_source stop;
    bool ran = false;
    int handed = 0;
    {
        SerialExecutor serial(base);
        serial.run([](std::stop_token) {}, [&] { ++handed; });
        serial.run([&](std::stop_token) { ran = true; }, [&] { ++handed; }, stop.get_token());
        serial.run([](std::stop_token) {}, [&] { ++handed; });
        // The base executor is given one job at a time, and the next follows when the one before
        // it is done. This is what leaves time to stop the second job.
        EXPECT_EQ(base.pending(), 1u); // the others wait for their turn
        stop.request_stop();
        base.drain();
        EXPECT_FALSE(ran);
        // The first and the third. A stopped job is passed over without holding up those behind
        // it.
        EXPECT_EQ(handed, 2);
        // With nothing ahead of it this job goes straight to the base executor, where it outlives
        // the serial one and still hands over its result.
        serial.run([](std::stop_token) {}, [&] { ++handed; });
    }
    base.drain(); // a job handed over after the serial executor is gone starts nothing further
    EXPECT_EQ(handed, 3);
}
