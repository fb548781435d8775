// The downloads watcher on a real folder named by the test's user-dirs.dirs, with the manual clock
// and the queued executor; folder events arrive through the event loop.
#include "app/tools/notices/DownloadWatcher.h"
#include "platform/clock/ManualClock.h"
#include "platform/defaults/Defaults.h"
#include "platform/executor/QueuedExecutor.h"

#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

namespace vesk::test {
namespace {

class Downloads : public ::testing::Test {
protected:
    Downloads()
    {
        // Qt reads user-dirs.dirs only outside its test mode; the test's own XDG folders stand in.
        QStandardPaths::setTestModeEnabled(false);
        // The name differs from the usual Downloads folder, so a match proves that user-dirs.dirs
        // was read. The members are built before this body runs, so the watcher already exists
        // here; it looks the folder up when it is switched on.
        folder = TestEnvironment::current().home() + QStringLiteral("/Incoming");
        QDir().mkpath(folder);
        writeUserDirs(QStringLiteral("$HOME/Incoming"));
    }

    // Test mode is a setting of the whole process, so it has to be put back for the tests that
    // follow.
    ~Downloads() override { QStandardPaths::setTestModeEnabled(true); }

    static void writeUserDirs(const QString& downloads)
    {
        const QString config = QStandardPaths::writableLocation(QStandardPaths::ConfigLocation);
        // Stops before anything is written if the config folder lies outside the test's home, so a
        // real user-dirs.dirs is not overwritten.
        ASSERT_TRUE(config.startsWith(TestEnvironment::current().home()));
        QDir().mkpath(config);
        QFile dirs(config + QStringLiteral("/user-dirs.dirs"));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly | QIODevice::Truncate));
        dirs.write("# written by the test\nXDG_DOWNLOAD_DIR=\"" + downloads.toUtf8() + "\"\n");
    }

    void write(const QString& name, const QByteArray& bytes = "data") const
    {
        QFile file(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    void rename(const QString& from, const QString& to) const
    {
        // QFile::rename does not replace an existing file, so the new name must be free.
        ASSERT_TRUE(QFile::rename(folder + QLatin1Char('/') + from, folder + QLatin1Char('/') + to));
    }

    // Waits for the folder event that starts a look, then lets the look run.
    void look()
    {
        // Folder events come from the system in real time, while the settle delay runs on the
        // manual clock. So this waits for the event loop to start the timer, and only then moves
        // the clock.
        ASSERT_TRUE(QTest::qWaitFor([&] { return clock.pendingCount() > 0; }, 10000)) << "no folder event came";
        // Events of the same change may still be on their way; each restarts the wait.
        QTest::qWait(50);
        // The order matters: the timer queues the listing, the drain runs it, and the event loop
        // then delivers the result to the watcher.
        clock.advance(DownloadWatcher::settleDelay);
        executor.drain();
        QCoreApplication::processEvents();
    }

    QStringList reported() const
    {
        // Collects the first argument of each finished signal in the order sent, so a test can
        // check the count as well as the text.
        QStringList out;
        for (const auto& args : spy)
            out << args.at(0).toString();
        return out;
    }

    QString folder;
    platform::clock::ManualClock clock;
    platform::executor::QueuedExecutor executor;
    std::unique_ptr<platform::defaults::Defaults> defaults =
        platform::defaults::Defaults::isolated(TestEnvironment::current().makeFolder(QStringLiteral("defaults")));
    // Declared after the defaults, clock and executor it uses, and before the spy that listens to
    // it, so each is built after what it depends on and destroyed before it.
    DownloadWatcher watcher{*defaults, clock, executor};
    QSignalSpy spy{&watcher, &DownloadWatcher::finished};
};

TEST_F(Downloads, TheFolderComesFromTheUserDirsAndTheSwitchIsStored)
{
    EXPECT_EQ(DownloadWatcher::folder(), folder);
    EXPECT_FALSE(watcher.enabled());
    watcher.start();
    EXPECT_FALSE(watcher.watching()) << "off by default";

    QSignalSpy changed(&watcher, &DownloadWatcher::enabledChanged);
    watcher.setEnabled(true);
    EXPECT_TRUE(watcher.watching());
    EXPECT_EQ(defaults->boolean(DownloadWatcher::enabledKey), true);
    // Setting the value it already has must not signal again, so the count stays at one.
    watcher.setEnabled(true);
    EXPECT_EQ(changed.size(), 1);
    watcher.setEnabled(false);
    EXPECT_FALSE(watcher.watching());
    EXPECT_EQ(defaults->boolean(DownloadWatcher::enabledKey), false);

    // A second watcher on the same defaults reads the stored value, here the false written last.
    DownloadWatcher again{*defaults, clock, executor};
    EXPECT_FALSE(again.enabled());
    writeUserDirs(QStringLiteral("$HOME/Missing"));
    again.setEnabled(true);
    EXPECT_FALSE(again.watching()) << "a folder that does not exist leaves the watcher idle";
}

TEST_F(Downloads, ABrowsersRenameIsReportedOnceAndWhatWasThereNever)
{
    // Written before switching on, so it belongs to the state that later listings are compared
    // with and is not reported.
    write(QStringLiteral("old.pdf"));
    watcher.setEnabled(true);

    write(QStringLiteral("photo.jpg.crdownload"));
    look();
    EXPECT_TRUE(reported().isEmpty());

    // Growing inside the folder fires nothing.
    write(QStringLiteral("photo.jpg.crdownload"), QByteArray(4096, 'x'));
    QTest::qWait(100);
    EXPECT_EQ(clock.pendingCount(), 0u);

    rename(QStringLiteral("photo.jpg.crdownload"), QStringLiteral("photo.jpg"));
    look();
    EXPECT_EQ(reported(), QStringList{QStringLiteral("photo.jpg")});

    // An empty file beside its partial waits for both: the partial gone and a size.
    write(QStringLiteral("clip.mov"), {});
    write(QStringLiteral("clip.mov.part"));
    look();
    QFile::remove(folder + QStringLiteral("/clip.mov.part"));
    look();
    EXPECT_EQ(reported().size(), 1);
    // Filling a file that already exists fires no folder event, so it is the removal on the next
    // line that starts the look in which clip.mov is found with a size.
    write(QStringLiteral("clip.mov"));
    QFile::remove(folder + QStringLiteral("/photo.jpg")); // a file leaving is never news
    look();
    EXPECT_EQ(reported(), (QStringList{QStringLiteral("photo.jpg"), QStringLiteral("clip.mov")}));
}

TEST_F(Downloads, ABurstIsOneLookOneSecondAfterItsLastChange)
{
    watcher.setEnabled(true);
    write(QStringLiteral("a.zip"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return clock.pendingCount() > 0; }, 10000));
    // Leaves a tenth of the delay. Had the later changes not restarted it, the second 0.9 s would
    // run past the end and queue a listing.
    clock.advance(0.9);
    write(QStringLiteral("b.zip"));
    QDir(folder).mkdir(QStringLiteral("Unpacked"));
    write(QStringLiteral(".hidden"));
    write(QStringLiteral("c.tmp"));
    // Gives the real events time to arrive before the manual clock moves; otherwise the old delay
    // would run out first.
    QTest::qWait(100);
    clock.advance(0.9);
    EXPECT_EQ(executor.pending(), 0u) << "the later changes put the look off";
    clock.advance(0.1);
    EXPECT_EQ(executor.pending(), 1u) << "one listing, off the main thread";
    executor.drain();
    QCoreApplication::processEvents();
    // a.zip, b.zip and the folder count, while the hidden file and the .tmp do not. Several
    // finished names in one look give a single signal with their number.
    EXPECT_EQ(reported(), QStringList{QStringLiteral("3 downloads")});
}

TEST_F(Downloads, ALookThatCannotListTheFolderChangesNothing)
{
    write(QStringLiteral("kept.pdf"));
    watcher.setEnabled(true);
    write(QStringLiteral("new.pdf"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return clock.pendingCount() > 0; }, 10000));
    QTest::qWait(50);
    // The listing is now queued but has not run, which leaves a gap in which to swap the folder
    // away.
    clock.advance(DownloadWatcher::settleDelay);
    // The folder is a regular file while the listing runs, which stops even root.
    const QString aside = folder + QStringLiteral(".aside");
    ASSERT_TRUE(QFile::rename(folder, aside));
    {
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    executor.drain();
    QCoreApplication::processEvents();
    EXPECT_TRUE(reported().isEmpty());
    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QFile::rename(aside, folder));

    write(QStringLiteral("later.pdf"));
    look();
    // A failed listing must leave the known names as they were. Were it taken for an empty folder,
    // kept.pdf would look new as well and the text would say 3 downloads.
    EXPECT_EQ(reported(), QStringList{QStringLiteral("2 downloads")})
        << "new.pdf and later.pdf, not the files that were there before the failed look";
}

TEST_F(Downloads, SwitchingOffDropsThePendingLookAndItsListing)
{
    watcher.setEnabled(true);
    write(QStringLiteral("a.zip"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return clock.pendingCount() > 0; }, 10000));
    clock.advance(DownloadWatcher::settleDelay);
    ASSERT_EQ(executor.pending(), 1u);
    // The queued listing still runs in the drain below, so its result has to be dropped on
    // arrival.
    watcher.setEnabled(false);
    executor.drain();
    QCoreApplication::processEvents();
    EXPECT_TRUE(reported().isEmpty());

    // What finished while off is never reported after switching on again.
    watcher.setEnabled(true);
    write(QStringLiteral("b.zip"));
    look();
    EXPECT_EQ(reported(), QStringList{QStringLiteral("b.zip")});
}

} // namespace
} // namespace vesk::test
