// The cache cleanup controller on the simulated widget center and the queued executor, moving real
// files into the Trash of the test's own home.
#include "app/storage/CacheCleanup.h"

#include "tests/storage/CleanupFixture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk {
namespace {

using Status = CacheWidgetStatus;

using test::makeFile;

// The controller queues its work on the executor, so a test can look at the state right after a
// call, with the work still pending, and again once drain() has run it.
class Cleanup : public test::CleanupFixture {
protected:
    // Three files of 300, 200 and 100 bytes in .cache/app.
    void threeFiles()
    {
        // The first entry spells out std::pair to fix the element type that the two braced entries
        // convert to. The sizes differ, so the order by size is certain, and they add up to 600.
        for (const auto& [name, size] : {std::pair{"big", 300}, {"mid", 200}, {"small", 100}})
            makeFile(home + QStringLiteral("/.cache/app/") + QLatin1String(name), size);
    }

    // The URLs of the candidates as they stand at the call, in the form trash() takes. A set has
    // no size order, so a test that needs the largest file reads candidates() instead.
    std::set<QByteArray> urls() const
    {
        std::set<QByteArray> all;
        for (const auto& file : cleanup->candidates())
            all.insert(file.url);
        return all;
    }

    // Runs a scan to its end and returns what its callback reported; an empty optional means
    // success. The callback writes to a local variable, so the queue has to be drained before the
    // return.
    std::optional<VeskError> scan()
    {
        // Starts out as an error, so that a callback that is never called cannot pass for a
        // successful scan, which also reports an empty optional.
        std::optional<VeskError> outcome = VeskError(QStringLiteral("not finished"));
        cleanup->scan([&](std::optional<VeskError> error) { outcome = std::move(error); });
        executor.drain();
        return outcome;
    }
};

TEST_F(Cleanup, EachStepWritesItsStatusRecordAndReloadsTheWidget)
{
    threeFiles();
    // Every status below is compared with this one reading, so the fixture's clock must stand
    // still for the whole test.
    const Date now = clock.now();
    cleanup->chooseFolder(false);
    answer(home + QStringLiteral("/.cache/app"));
    // The choice itself already stores a record with the folder's name. The counts are absent
    // rather than zero, because the scan it starts is still in the queue.
    EXPECT_EQ(cleanup->status(), Status(QStringLiteral("app"), std::nullopt, std::nullopt, now, false, false));
    // The stored record is read back and compared with the one in memory, so a status that changed
    // without being written would fail here.
    EXPECT_EQ(Status::read(), cleanup->status());
    EXPECT_TRUE(cleanup->remembersFolder());

    // Runs the scan queued by the choice, which fills in the counts: 300 + 200 + 100 = 600 bytes
    // in 3 files.
    executor.drain();
    EXPECT_EQ(cleanup->status(), Status(QStringLiteral("app"), 600, 3, now, false, false));
    EXPECT_EQ(Status::read(), cleanup->status());
    ASSERT_EQ(cleanup->candidates().size(), 3u);
    EXPECT_EQ(cleanup->candidates()[0].name, QStringLiteral("big"));

    // The folder gone: the scan fails, keeps the name, asks for a folder, and still remembers it.
    QDir(home + QStringLiteral("/.cache/app")).removeRecursively();
    const auto failure = scan();
    ASSERT_TRUE(failure);
    EXPECT_EQ(cleanup->notice(), failure->message());
    EXPECT_EQ(cleanup->status(), Status(QStringLiteral("app"), std::nullopt, std::nullopt, now, true, false));
    EXPECT_TRUE(cleanup->candidates().empty());
    EXPECT_TRUE(cleanup->remembersFolder());

    cleanup->forgetFolder();
    EXPECT_FALSE(defaults->contains(CacheCleanup::folderBookmarkKey));
    EXPECT_FALSE(cleanup->remembersFolder());
    // Forgetting also replaces the folder's name with the placeholder "Cache", while the flag that
    // asks for a folder stays set.
    EXPECT_EQ(cleanup->status(), Status(QStringLiteral("Cache"), std::nullopt, std::nullopt, now, true, false));
    // One reload for each record stored: the choice, the finished scan, the failed scan and the
    // forgetting. The list constructor repeats the kind four times.
    EXPECT_EQ(widgets.requests(), QStringList(4, CacheCleanup::widgetKind));
}

TEST_F(Cleanup, AScanWithoutAFolderStoresTheCachePlaceholderAndFails)
{
    const auto failure = scan();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message(), CacheCleanup::noFolder);
    EXPECT_EQ(cleanup->status(), Status(QStringLiteral("Cache"), std::nullopt, std::nullopt, clock.now(), true, false));
}

TEST_F(Cleanup, ARefusedFolderOnlySetsTheNotice)
{
    threeFiles();
    // Without a second argument choose() also lets the scan run, so the three candidates are there
    // before the refusal is tried.
    choose(QStringLiteral(".cache/app"));
    const auto status = cleanup->status();
    const auto bookmark = defaults->data(CacheCleanup::folderBookmarkKey);
    // The folder is really made, so that it is refused for where it lies and not because it is
    // missing.
    QDir().mkpath(home + QStringLiteral("/Documents"));
    choose(QStringLiteral("Documents"));
    EXPECT_EQ(cleanup->notice(), CacheFiles::refusal);
    // The earlier choice must survive whole: its record, its bookmark and its candidates are each
    // compared with their state before the refusal.
    EXPECT_EQ(cleanup->status(), status);
    EXPECT_EQ(defaults->data(CacheCleanup::folderBookmarkKey), bookmark);
    EXPECT_EQ(cleanup->candidates().size(), 3u);
}

TEST_F(Cleanup, TheCountsDescribeTheTwoHundredLargest)
{
    // Sizes run from 1 to 250 bytes, so the 200 largest are 51 to 250 and the expected total is
    // (51 + 250) * 200 / 2 = 30100.
    std::int64_t expected = 0;
    for (int i = 1; i <= 250; ++i) {
        makeFile(home + QStringLiteral("/.cache/app/f%1").arg(i), i);
        if (i > 50)
            expected += i;
    }
    choose(QStringLiteral(".cache/app"));
    ASSERT_TRUE(cleanup->status());
    EXPECT_EQ(cleanup->status()->files, 200);
    EXPECT_EQ(cleanup->status()->bytes, expected);
}

TEST_F(Cleanup, BrowserCacheStartsInTheFirstBrowserCacheThatExists)
{
    // No browser cache exists yet, so the chooser falls back to the cache folder itself.
    cleanup->chooseFolder(true);
    QDir().mkpath(home + QStringLiteral("/.var/app/com.google.Chrome/cache"));
    cleanup->chooseFolder(true);
    // Chrome's folder from the step before still exists, yet the next chooser opens in this one:
    // the order of preference decides, not which folder was made first.
    QDir().mkpath(home + QStringLiteral("/.cache/chromium"));
    cleanup->chooseFolder(true);
    // Without the browser option the existing browser caches are passed over and the chooser opens
    // in the cache folder again.
    cleanup->chooseFolder(false);
    EXPECT_EQ(starts,
        (QStringList{home + QStringLiteral("/.cache"), home + QStringLiteral("/.var/app/com.google.Chrome/cache"),
            home + QStringLiteral("/.cache/chromium"), home + QStringLiteral("/.cache")}));
}

TEST_F(Cleanup, AppCachesAreThoseOfTheCacheFolderTheAccountNames)
{
    // Set before makeController(), because the controller has to be built again to work with
    // another cache folder.
    cacheFolder = test::TestEnvironment::current().makeFolder(QStringLiteral("xdg-cache"));
    makeController();
    makeFile(cacheFolder + QStringLiteral("/app/big"), 300);
    // A decoy under the home: it would turn up among the candidates if the default location were
    // still in use.
    makeFile(home + QStringLiteral("/.cache/app/old"), 10);

    cleanup->chooseFolder(false);
    EXPECT_EQ(starts.back(), cacheFolder);
    answer(cacheFolder + QStringLiteral("/app"));
    executor.drain();
    ASSERT_EQ(cleanup->candidates().size(), 1u);
    EXPECT_EQ(cleanup->candidates()[0].name, QStringLiteral("big"));

    // The home's .cache is no app cache once the account keeps them elsewhere.
    choose(QStringLiteral(".cache/app"));
    EXPECT_EQ(cleanup->notice(), CacheFiles::refusal);

    // The search for a browser cache has to follow the moved cache folder too, not the one under
    // the home.
    QDir().mkpath(cacheFolder + QStringLiteral("/chromium"));
    cleanup->chooseFolder(true);
    EXPECT_EQ(starts.back(), cacheFolder + QStringLiteral("/chromium"));
}

TEST_F(Cleanup, MovesWhatStillMatchesAndSaysHowManyMoved)
{
    threeFiles();
    choose(QStringLiteral(".cache/app"));
    // The access time is left alone and the modification time is set to a fixed second in 2001.
    // The size of "mid" stays 200, so the time alone makes it differ from what was scanned.
    const timespec times[2] = {{0, UTIME_OMIT}, {1'000'000'000, 0}};
    ::utimensat(AT_FDCWD, QFile::encodeName(home + QStringLiteral("/.cache/app/mid")).constData(), times, 0);
    bool finished = false;
    // All three URLs are passed, "mid" included: whether a file still matches is found out by the
    // move, not by the caller.
    cleanup->trash(urls(), [&] { finished = true; });
    // The controller turns busy within the call, before any queued work has run.
    EXPECT_TRUE(cleanup->busy());
    executor.drain();
    EXPECT_TRUE(finished);
    EXPECT_EQ(cleanup->notice(), QStringLiteral("Moved 2 of 3 files. The rest changed or could not be moved."));
    // The rescan after the move lists "mid" again with its new time, so it can be moved by the
    // next request.
    ASSERT_EQ(cleanup->candidates().size(), 1u);
    EXPECT_EQ(cleanup->candidates()[0].name, QStringLiteral("mid"));
    // A moved file lies under files/ and its record, with the suffix .trashinfo, under info/. One
    // of each is checked.
    EXPECT_TRUE(QFileInfo::exists(trashFolder() + QStringLiteral("/files/big")));
    EXPECT_TRUE(QFileInfo::exists(trashFolder() + QStringLiteral("/info/small.trashinfo")));
    EXPECT_EQ(cleanup->status()->files, 1);

    // Together with the "mid" left over from the first move these make the three files of the next
    // notice.
    for (const char* name : {"a", "b"})
        makeFile(home + QStringLiteral("/.cache/app/") + QLatin1String(name), 10);
    ASSERT_FALSE(scan());
    cleanup->trash(urls());
    executor.drain();
    EXPECT_EQ(cleanup->notice(), QStringLiteral("Moved 3 files to the Trash."));
    EXPECT_TRUE(cleanup->candidates().empty());
    // An emptied folder gives counts of zero, unlike the absent counts of a folder that has not
    // been scanned.
    EXPECT_EQ(cleanup->status(), Status(QStringLiteral("app"), 0, 0, clock.now(), false, false));
}

TEST_F(Cleanup, URLsThatAreNoCandidatesAreIgnored)
{
    threeFiles();
    choose(QStringLiteral(".cache/app"));
    // The path lies inside the chosen folder but was not listed by the scan. With it filtered out
    // nothing is left to move, so no task starts and no notice is set.
    cleanup->trash({QFile::encodeName(home + QStringLiteral("/.cache/app/other"))});
    EXPECT_FALSE(cleanup->busy());
    EXPECT_EQ(executor.pending(), 0u);
    EXPECT_FALSE(cleanup->notice());
}

TEST_F(Cleanup, ABrowsersCacheIsLeftWhileTheBrowserRuns)
{
    const QString profile = QStringLiteral(".var/app/org.mozilla.firefox/cache/mozilla/profile");
    makeFile(home + u'/' + profile + QStringLiteral("/cache2/entry"), 50);
    choose(profile);
    ASSERT_EQ(cleanup->candidates().size(), 1u);
    // Someone else's firefox does not count; ours does, whatever folder it runs from.
    workspace.addProcess({QStringLiteral("/usr/lib/firefox-esr/firefox-esr"), false});
    // One of our own processes that is no browser, so that merely having a process does not block
    // the move.
    workspace.addProcess({QStringLiteral("/opt/tools/cat"), true});
    // The handle is kept so that the same process can be ended below.
    const auto ours = workspace.addProcess({QStringLiteral("/app/lib/firefox/firefox"), true});

    int busyChanges = 0;
    // Counts the signal to show that the refusal comes before the controller turns busy, rather
    // than turning it on and off again.
    QObject::connect(cleanup.get(), &CacheCleanup::busyChanged, [&] { ++busyChanges; });
    cleanup->trash(urls());
    EXPECT_EQ(cleanup->notice(), QStringLiteral("Quit Firefox before moving its cache files to the Trash."));
    EXPECT_EQ(busyChanges, 0);
    EXPECT_EQ(executor.pending(), 0u);

    workspace.endProcess(ours);
    cleanup->trash(urls());
    executor.drain();
    EXPECT_EQ(cleanup->notice(), QStringLiteral("Moved 1 files to the Trash."));
}

TEST_F(Cleanup, WhileBusyOtherTasksWaitAndTheScanIntentFails)
{
    threeFiles();
    choose(QStringLiteral(".cache/app"));
    // Left in the queue on purpose: the controller stays busy through all the calls that follow,
    // up to the drain at the end.
    cleanup->trash(urls());
    ASSERT_TRUE(cleanup->busy());
    const auto status = cleanup->status();
    // The number of choosers opened so far; chooseFolder() must not add to it while the move
    // waits.
    const int asked = int(starts.size());

    std::optional<VeskError> scanned;
    cleanup->scan([&](std::optional<VeskError> error) { scanned = std::move(error); });
    // The callback has already run although nothing was drained: a refused scan answers within the
    // call.
    ASSERT_TRUE(scanned);
    EXPECT_EQ(scanned->message(), CacheCleanup::anotherTask);
    cleanup->chooseFolder(false);
    cleanup->forgetFolder();
    cleanup->enableEmptyTrash();
    cleanup->disableEmptyTrash();
    std::optional<VeskError> emptied;
    // Emptying is both switched off and blocked by the move here. The expected answer is the one
    // for the setting, not anotherTask.
    cleanup->emptyTrash([&](std::optional<VeskError> error) { emptied = std::move(error); });
    ASSERT_TRUE(emptied);
    EXPECT_EQ(emptied->message(), CacheCleanup::emptyTrashRefused);
    EXPECT_EQ(starts.size(), asked);
    EXPECT_TRUE(defaults->contains(CacheCleanup::folderBookmarkKey));
    EXPECT_FALSE(cleanup->emptyTrashEnabled());
    EXPECT_EQ(cleanup->status(), status);
    EXPECT_EQ(executor.pending(), 1u) << "only the move";

    executor.drain();
    EXPECT_EQ(cleanup->notice(), QStringLiteral("Moved 3 files to the Trash."));
}

TEST_F(Cleanup, AFolderChosenDuringAScanReplacesItsResult)
{
    threeFiles();
    makeFile(home + QStringLiteral("/.cache/other/only"), 10);
    // The second argument leaves the scan in the queue, so that the next line can advance it by a
    // single turn.
    choose(QStringLiteral(".cache/app"), false);
    executor.turn(); // the scan that choosing starts is under way
    ASSERT_TRUE(cleanup->busy());
    // The chooser was opened before the scan; it is answered while the scan runs.
    answer(home + QStringLiteral("/.cache/other"));
    // Lets both scans finish. The first would report 3 files and 600 bytes; the later choice wins
    // with 1 file and 10 bytes.
    executor.drain();
    ASSERT_EQ(cleanup->candidates().size(), 1u);
    EXPECT_EQ(cleanup->candidates()[0].name, QStringLiteral("only"));
    EXPECT_EQ(cleanup->status(), Status(QStringLiteral("other"), 10, 1, clock.now(), false, false));
}

TEST_F(Cleanup, OneClickEmptyTrashIsOffUntilEnabled)
{
    makeFile(trashFolder() + QStringLiteral("/files/old"), 5);
    std::optional<VeskError> refused;
    cleanup->emptyTrash([&](std::optional<VeskError> error) { refused = std::move(error); });
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->message(), CacheCleanup::emptyTrashRefused);
    // The refusal reaches the caller through the callback alone and leaves the notice unset.
    EXPECT_FALSE(cleanup->notice());

    // Enabling is a queued task as well, since the Trash is checked first; the setting is on once
    // the queue has run.
    cleanup->enableEmptyTrash();
    EXPECT_TRUE(cleanup->busy());
    executor.drain();
    EXPECT_TRUE(cleanup->emptyTrashEnabled());
    EXPECT_EQ(defaults->boolean(CacheCleanup::oneClickEmptyTrashKey), true);
    EXPECT_EQ(cleanup->notice(), CacheCleanup::emptyTrashEnabledNotice);
    // No folder was chosen in this test, so the record still holds the placeholder and asks for a
    // folder; the last flag now reports the setting.
    EXPECT_EQ(cleanup->status(), Status(QStringLiteral("Cache"), std::nullopt, std::nullopt, clock.now(), true, true));
    EXPECT_EQ(Status::read(), cleanup->status());

    std::optional<VeskError> emptied = VeskError(QStringLiteral("not finished"));
    cleanup->emptyTrash([&](std::optional<VeskError> error) { emptied = std::move(error); });
    executor.drain();
    EXPECT_FALSE(emptied);
    EXPECT_EQ(cleanup->notice(), CacheCleanup::trashEmptied);
    EXPECT_FALSE(QFileInfo::exists(trashFolder() + QStringLiteral("/files/old")));

    // A second controller over the same defaults stands for a new run of the program.
    makeController();
    EXPECT_TRUE(cleanup->emptyTrashEnabled()) << "the setting survives a restart";
    // Unlike enabling, this takes effect at once, without a drain.
    cleanup->disableEmptyTrash();
    EXPECT_EQ(defaults->boolean(CacheCleanup::oneClickEmptyTrashKey), false);
    EXPECT_EQ(cleanup->status()->emptyTrashEnabled, false);
    EXPECT_FALSE(cleanup->notice());
}

TEST_F(Cleanup, ATrashThatIsNoFolderOfOursIsNeitherEnabledNorEmptied)
{
    const QString elsewhere = test::TestEnvironment::current().makeFolder(QStringLiteral("elsewhere"));
    makeFile(elsewhere + QStringLiteral("/files/precious"), 5);
    // Creates the folder that holds the Trash but not the Trash itself, whose name must be free
    // for the link.
    QDir().mkpath(QFileInfo(trashFolder()).path());
    ASSERT_TRUE(QFile::link(elsewhere, trashFolder()));
    cleanup->enableEmptyTrash();
    executor.drain();
    EXPECT_EQ(cleanup->notice(), FinderTrash::refusal);
    EXPECT_FALSE(cleanup->emptyTrashEnabled());

    // Enabling was refused above, so the setting is stored by hand and read by a new controller.
    // That gets emptyTrash() past the setting and on to its own look at the folder.
    defaults->setBoolean(CacheCleanup::oneClickEmptyTrashKey, true);
    makeController();
    std::optional<VeskError> emptied;
    cleanup->emptyTrash([&](std::optional<VeskError> error) { emptied = std::move(error); });
    executor.drain();
    ASSERT_TRUE(emptied);
    EXPECT_EQ(emptied->message(), FinderTrash::refusal);
    EXPECT_EQ(cleanup->notice(), FinderTrash::refusal);
    EXPECT_FALSE(cleanup->busy());
    // The file behind the link must survive, which shows that emptying did not follow it.
    EXPECT_TRUE(QFileInfo::exists(elsewhere + QStringLiteral("/files/precious")));
}

TEST_F(Cleanup, AFailedEmptyTrashSaysTheSystemsReason)
{
    const std::pair<int, const char*> reasons[] = {
        {EACCES, "The Trash could not be emptied: Permission denied."},
        {EROFS, "The Trash could not be emptied: Read-only file system."},
        {EBUSY, "The Trash could not be emptied: Device or resource busy."},
    };
    // The texts are checked directly from error numbers, because a read-only or busy file system
    // is hard to bring about in a test.
    for (const auto& [error, text] : reasons)
        EXPECT_EQ(FinderTrash::failure(error).message(), QString::fromUtf8(text));

    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser may delete in a folder without write access";
    const QString locked = trashFolder() + QStringLiteral("/files/locked");
    // Deleting a file needs write permission on its folder, so mode 0555 on "locked" keeps this
    // one in place although the file itself is ordinary.
    makeFile(locked + QStringLiteral("/kept"), 5);
    ::chmod(QFile::encodeName(locked).constData(), 0555);
    defaults->setBoolean(CacheCleanup::oneClickEmptyTrashKey, true);
    makeController();
    std::optional<VeskError> emptied;
    cleanup->emptyTrash([&](std::optional<VeskError> error) { emptied = std::move(error); });
    executor.drain();
    ::chmod(QFile::encodeName(locked).constData(), 0755);
    // The mode is put back before this assertion, which may end the test early and would leave a
    // folder whose contents cannot be deleted during cleanup.
    ASSERT_TRUE(emptied);
    EXPECT_EQ(emptied->message(), QStringLiteral("The Trash could not be emptied: Permission denied."));
    EXPECT_TRUE(QFileInfo::exists(locked + QStringLiteral("/kept")));
}

TEST_F(Cleanup, AnUnwritableStatusFileIsReportedAndTheWidgetStillReloads)
{
    const QString blocker = home + QStringLiteral("/not-a-folder");
    makeFile(blocker, 1);
    // The data folder is placed below a regular file, where no folder can be created, so storing
    // the record has to fail.
    qputenv("XDG_DATA_HOME", QFile::encodeName(blocker + QStringLiteral("/share")));
    threeFiles();
    cleanup->chooseFolder(false);
    answer(home + QStringLiteral("/.cache/app"));
    EXPECT_EQ(cleanup->notice(), QStringLiteral("Widget storage unavailable."));
    // The status in memory is updated even though it could not be stored.
    EXPECT_EQ(cleanup->status()->folder, QStringLiteral("app"));
    // A single reload, because the scan queued by the choice has not run yet.
    EXPECT_EQ(widgets.requests(), QStringList{CacheCleanup::widgetKind});
}

} // namespace
} // namespace vesk
