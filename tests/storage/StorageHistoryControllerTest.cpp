/*
 * Drives a StorageHistoryController through whole measurements with a clock moved by hand, an
 * executor that holds work until it is drained, isolated defaults, and real folders that pose as
 * mounted volumes. A typical test calls start or measure, which puts the walk on the executor,
 * then drains it and checks the readings, the message and the stored journal. Journals a test
 * prepares must be stored before the controller is built, because it loads them on construction.
 * The final test leaves the fixture and measures real files through LinuxVolumes over a made-up
 * root.
 */
#include "app/storage/StorageHistoryController.h"
#include "platform/clock/ManualClock.h"
#include "platform/defaults/Defaults.h"
#include "platform/executor/QueuedExecutor.h"
#include "platform/volumes/linux/LinuxVolumes.h"
#include "shared/FileError.h"
#include "tests/support/FolderVolumes.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ThrownMessage.h"

#include <QDir>
#include <QFile>
#include <QLabel>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace vesk;

namespace {

using test::FolderVolumes;

// Tests keep their controller in a local variable, so it is destroyed before the clock, executor,
// volumes and defaults it was built with.
class StorageHistory : public ::testing::Test {
protected:
    StorageHistory()
    {
        // The canonical form has symbolic links resolved, so these paths can be compared directly
        // with resolved ones, as the panel test does with its directory.
        home = QDir(test::TestEnvironment::current().home()).canonicalPath();
        disk = home + "/disk";
        other = home + "/other";
        QDir().mkpath(disk);
        QDir().mkpath(other);
        // "/" stands for the rest; the startup volume reads its id from the first mount.
        volumes.mounts = {{disk, QStringLiteral("DISK")}, {other, QStringLiteral("OTHER")}};
        defaults = platform::defaults::Defaults::isolated(home + "/prefs");
    }

    // Each call builds a new controller over the same defaults, so a second call stands for a
    // restart: it shows only what was really stored, not what the first controller holds in
    // memory.
    std::unique_ptr<StorageHistoryController> make()
    {
        return std::make_unique<StorageHistoryController>(*defaults, volumes, clock, executor);
    }
    // Creates the folder with its parents and returns the path, so that the call can sit inside an
    // add. With a size, it also writes one file of that many bytes, which gives the measurement a
    // known lower bound.
    QString folder(const QString& path, qint64 bytes = 0)
    {
        QDir().mkpath(path);
        if (bytes > 0) {
            // The file closes at the end of this block, so its bytes are written out before the
            // path is returned.
            QFile file(path + "/data.bin");
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(int(bytes), 'x'));
        }
        return path;
    }
    // Returns the raw bytes, so a comparison before and after a refused call notices a change in
    // the stored form too.
    std::optional<QByteArray> stored() const { return defaults->data(StorageHistoryController::journalKey); }
    // Call this before make(); a controller that already exists has done its loading.
    void store(const StorageJournal& journal)
    {
        defaults->setData(StorageHistoryController::journalKey, encode(journal));
    }
    // Seconds from each reading up to now, in series order with the oldest first: {3600, 0} is one
    // reading an hour ago and one just taken. A reading dated ahead of now gives a negative
    // number.
    static std::vector<double> ages(const VolumeChanges& changes, Date now)
    {
        std::vector<double> out;
        for (const auto& o : changes.observations)
            out.push_back(now.since(o.date));
        return out;
    }

    QString home, disk, other;
    // Tests may change the mounts after the controller is built; the next measurement is expected
    // to see the new list.
    FolderVolumes volumes;
    platform::clock::ManualClock clock;
    platform::executor::QueuedExecutor executor;
    // Created in the constructor body, because its path depends on home.
    std::unique_ptr<platform::defaults::Defaults> defaults;
};

} // namespace

// With nothing stored there is no reading to wait for, so start queues a measurement straight
// away. The second start must add neither another measurement nor another hourly task.
TEST_F(StorageHistory, AFirstRunMeasuresAtOnceThenHourly)
{
    auto history = make();
    history->start();
    history->start();
    EXPECT_TRUE(history->measuring());
    EXPECT_EQ(executor.pending(), 1u);
    executor.drain();
    EXPECT_FALSE(history->measuring());
    EXPECT_EQ(history->history("DISK").observations.size(), 1u);
    EXPECT_EQ(history->history("OTHER").observations.size(), 1u);
    EXPECT_EQ(clock.pendingCount(), 1u); // one hourly task for two starts
    // One second short of the hour nothing is queued; the next second completes 3600 and queues
    // the hourly measurement.
    clock.advance(3599);
    EXPECT_EQ(executor.pending(), 0u);
    clock.advance(1);
    EXPECT_EQ(executor.pending(), 1u);
    executor.drain();
    EXPECT_EQ(ages(history->history("DISK"), clock.now()), (std::vector<double>{3600, 0}));
    // The readings survive a restart.
    EXPECT_EQ(make()->journal(), history->journal());
}

// The first wait is what remains of the hour after the newest stored reading: 3600 - 600 = 3000
// seconds, so nothing happens at 2999.
TEST_F(StorageHistory, ATenMinuteOldReadingWaitsFiftyMinutes)
{
    StorageJournal journal;
    journal.volumes["DISK"].observations = {{clock.now().adding(-600), 100, {}}};
    store(journal);
    auto history = make();
    history->start();
    EXPECT_FALSE(history->measuring());
    clock.advance(2999);
    EXPECT_EQ(executor.pending(), 0u);
    clock.advance(1);
    EXPECT_EQ(executor.pending(), 1u);
    executor.drain();
    EXPECT_EQ(ages(history->history("DISK"), clock.now()), (std::vector<double>{3600, 0}));

    // A measurement from elsewhere moves the next hourly one to an hour after it.
    clock.advance(1800);
    // This reading comes 1800 seconds after the hourly one. The next 1800 seconds reach the old
    // due time, where nothing may be queued, and a further 1800 reach the new one.
    history->measure();
    executor.drain();
    clock.advance(1800);
    EXPECT_EQ(executor.pending(), 0u);
    clock.advance(1800);
    EXPECT_EQ(executor.pending(), 1u);
}

// A second request during a measurement starts no walk of its own. Its callback runs immediately,
// while the callback of the first request waits for the drain, so done goes from 1 to 2 with a
// single piece of work on the executor.
TEST_F(StorageHistory, MeasuringIsNeverQueued)
{
    auto history = make();
    int done = 0;
    history->measure([&] { ++done; });
    history->measure([&] { ++done; }); // returns at once
    EXPECT_EQ(done, 1);
    EXPECT_EQ(executor.pending(), 1u);
    executor.drain();
    EXPECT_EQ(done, 2);
    EXPECT_EQ(executor.pending(), 0u);
}

TEST_F(StorageHistory, AClockSetBackKeepsTheHistoryAndDropsTheNewReading)
{
    // Both steps put the clock before the whole 27-hour series: 1.9 days leaves even the oldest
    // reading ahead of now, and 30 days also exceeds the eight days that readings are kept.
    for (const double back : {1.9 * 86400, 30.0 * 86400}) {
        SCOPED_TRACE(back);
        const Date real = clock.now();
        StorageJournal journal;
        // Gives 28 hourly readings, oldest first, the last one dated exactly real. They are pushed
        // directly, so no thinning happens while the series is built.
        for (int hour = 27; hour >= 0; --hour)
            journal.volumes["DISK"].observations.push_back({real.adding(-hour * 3600.0), 100 + hour, {}});
        store(journal);

        // A start with the clock behind, and a restart after the hourly measurement.
        clock.setWall(real.adding(-back));
        // The second run loads what the first one stored, so a loss that shows only after saving
        // and reloading is caught as well.
        for (int run = 0; run < 2; ++run) {
            auto history = make();
            EXPECT_EQ(history->history("DISK"), journal.volumes["DISK"]);
            history->start();
            EXPECT_TRUE(history->measuring()); // the newest reading lies ahead
            executor.drain();
            EXPECT_EQ(history->history("DISK"), journal.volumes["DISK"]);
            EXPECT_EQ(decode<StorageJournal>(*stored())->volumes.at("DISK"), journal.volumes["DISK"]);
            // OTHER has no readings ahead of the clock, so the first run adds one. The clock
            // stands still, so the second run's reading has the same date and is not added.
            EXPECT_EQ(history->history("OTHER").observations.size(), 1u);
        }

        // Once the clock has caught up, readings are added to the kept series.
        clock.setWall(real.adding(3600));
        auto history = make();
        history->measure();
        executor.drain();
        const auto& readings = history->history("DISK").observations;
        // 28 kept readings plus the new one. The oldest is now 28 hours old, far below the age
        // limit, and each lies in an hour of its own, so none is thinned out.
        ASSERT_EQ(readings.size(), 29u);
        EXPECT_EQ(readings.front(), journal.volumes["DISK"].observations.front());
        EXPECT_EQ(readings.back().date, clock.now());
        // The next round reads its real date from the clock, so the wall time has to be put back
        // first.
        clock.setWall(real);
        defaults->remove(StorageHistoryController::journalKey);
    }
}

// The order of the checks decides which text appears when several apply: a running measurement
// comes first, then the limit of eight folders, then the position inside the volume, then the
// overlap.
TEST_F(StorageHistory, AddingRefusesInThePartsOrderAndStoresNothing)
{
    auto history = make();
    const QString music = folder(disk + "/Music");
    history->add(music, "DISK");
    const QString file = disk + "/plain.txt";
    // Opening the temporary for writing creates an empty file, which closes as the temporary is
    // destroyed.
    QFile(file).open(QIODevice::WriteOnly);
    const auto before = stored();
    const auto journal = history->journal();
    // The volume root also contains the watched Music folder, yet it gets the volume text, which
    // shows that the overlap is checked later.
    const std::pair<QString, QString> refusals[] = {
        {disk, StorageHistoryController::insideVolumeText},                      // the volume itself
        {folder(other + "/Photos"), StorageHistoryController::insideVolumeText}, // on another volume
        {file, StorageHistoryController::insideVolumeText},                      // not a folder
        {folder(music + "/Live"), StorageHistoryController::overlapText},
        {music, StorageHistoryController::overlapText},
    };
    for (const auto& refusal : refusals) {
        const QString& path = refusal.first;
        const QString& text = refusal.second;
        EXPECT_EQ(test::thrownMessage([&] { history->add(path, "DISK"); }), text) << path.toStdString();
        EXPECT_EQ(stored(), before);
        EXPECT_EQ(history->journal(), journal);
    }
    // A path that does not exist ends in a FileError instead of one of the refusal texts above.
    EXPECT_THROW(history->add(disk + "/missing", "DISK"), FileError);

    // Eight in all (a prefix of a name is no overlap), then the ninth is refused before anything
    // else is looked at.
    history->add(folder(disk + "/Music-Live"), "DISK");
    // Music and Music-Live are the first two, so six more fill the list.
    for (int i = 0; i < 6; ++i)
        history->add(folder(disk + QStringLiteral("/f%1").arg(i)), "DISK");
    ASSERT_EQ(history->journal().folders.size(), 8u);
    const auto full = stored();
    EXPECT_EQ(test::thrownMessage([&] { history->add(folder(disk + "/ninth"), "DISK"); }),
        StorageHistoryController::tooManyText);
    // The volume root would be refused for its position too, but with a full list the count
    // answers first.
    EXPECT_EQ(test::thrownMessage([&] { history->add(disk, "DISK"); }), StorageHistoryController::tooManyText);
    EXPECT_EQ(stored(), full);

    history->measure();
    // The list is still full here, so getting the wait text proves that the running measurement is
    // checked before the count.
    EXPECT_EQ(test::thrownMessage([&] { history->add(folder(disk + "/later"), "DISK"); }),
        StorageHistoryController::waitText);
    executor.drain();
}

TEST_F(StorageHistory, AFolderThatNoLongerResolvesIsNamedUntilForgotten)
{
    auto history = make();
    // Adding does not start a measurement by itself; otherwise the second add would be refused
    // with the wait text.
    history->add(folder(disk + "/Music", 5000), "DISK");
    history->add(folder(disk + "/Books", 3000), "DISK");
    ASSERT_TRUE(QDir(disk + "/Music").removeRecursively());
    // The second round shows that the message comes back with each measurement for as long as the
    // folder is missing, and that the folder is not dropped from the list on the way.
    for (int round = 0; round < 2; ++round) {
        history->measure();
        executor.drain();
        EXPECT_EQ(history->message(), StorageHistoryController::incompletePrefix + "Music");
    }
    EXPECT_EQ(history->folders("DISK").size(), 2u);
    // Only Books has a size. The missing folder has no entry at all, so it cannot be mistaken for
    // an empty one.
    EXPECT_EQ(history->history("DISK").observations.back().folderBytes.size(), 1u);
    // A watched folder that does not resolve blocks further adds, even of an unrelated folder,
    // until it is forgotten.
    EXPECT_EQ(test::thrownMessage([&] { history->add(folder(disk + "/Films"), "DISK"); }),
        StorageHistoryController::unavailableText);

    // The list keeps the order of adding, so the front is Music. The next measurement clears the
    // message, and the new controller below shows that the removal was stored.
    history->forget(history->folders("DISK").front());
    history->measure();
    executor.drain();
    EXPECT_EQ(history->message(), std::nullopt);
    EXPECT_EQ(make()->folders("DISK").size(), 1u);
}

// The second walk begins while Music is still watched, and Music is forgotten before the walk
// finishes. The result must not bring it back, neither in the folder list nor in the readings.
TEST_F(StorageHistory, ForgettingDuringAWalkLeavesTheFolderForgotten)
{
    auto history = make();
    history->add(folder(disk + "/Music", 5000), "DISK");
    history->add(folder(disk + "/Books", 3000), "DISK");
    history->measure();
    executor.drain();
    // A copy, because its id is still needed after the folder has left the list.
    const WatchedDiskFolder music = history->folders("DISK").front();
    ASSERT_EQ(history->history("DISK").observations.back().folderBytes.count(music.id), 1u);
    // Gives the second reading a later date; one with the date of the newest would not be added.
    clock.advance(60);
    history->measure();
    history->forget(music); // allowed while measuring
    executor.drain();
    const auto folders = history->folders("DISK");
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders.front().name, QStringLiteral("Books"));
    // Covers both readings: the earlier one loses its Music size as well, while Books keeps its
    // size in both.
    for (const auto& reading : history->history("DISK").observations) {
        EXPECT_EQ(reading.folderBytes.count(music.id), 0u);
        EXPECT_EQ(reading.folderBytes.count(folders.front().id), 1u);
    }
}

// The stored reference follows the folder through a rename on the same volume. The measurement
// then saves a fresh reference and the new name under the watched folder, and a new controller
// loads exactly that.
TEST_F(StorageHistory, AStaleReferenceIsRenewedWithTheCurrentName)
{
    auto history = make();
    history->add(folder(disk + "/Music", 5000), "DISK");
    ASSERT_TRUE(QDir(disk).rename("Music", "Songs"));
    history->measure();
    executor.drain();
    EXPECT_EQ(history->message(), std::nullopt);
    const auto renewed = history->folders("DISK").front();
    EXPECT_EQ(renewed.name, QStringLiteral("Songs"));
    EXPECT_FALSE(renewed.resolve(platform::bookmarks::Bookmarks()).stale);
    EXPECT_GE(history->history("DISK").observations.back().folderBytes.at(renewed.id), 5000);
    EXPECT_EQ(make()->folders("DISK").front(), renewed);
}

TEST_F(StorageHistory, AFolderMovedToAnotherVolumeIsNamedNotSummed)
{
    auto history = make();
    history->add(folder(disk + "/Music", 5000), "DISK");
    // Moved elsewhere and something else stands at its path: the reference reads stale there, but
    // that path now lies on another volume.
    volumes.mounts.push_back({disk + "/Music", QStringLiteral("THIRD")});
    // The rename frees the path first, so that the next line creates a different folder there.
    ASSERT_TRUE(QDir(disk).rename("Music", "Old"));
    folder(disk + "/Music", 100);
    history->measure();
    executor.drain();
    EXPECT_EQ(history->message(), StorageHistoryController::incompletePrefix + "Music");
    // Neither the 5000 bytes of the moved folder nor the 100 bytes of the one now at its path may
    // be counted.
    EXPECT_TRUE(history->history("DISK").observations.back().folderBytes.empty());
}

// The limit is inclusive: a folder with exactly 50,000 entries gets a size, and one entry more
// leaves it without a size and puts its name in the message.
TEST_F(StorageHistory, FiftyThousandEntriesAreMeasuredAndOneMoreIsNot)
{
    auto history = make();
    const QString big = folder(disk + "/Big");
    // Files are created relative to this descriptor, which stays open until the extra entry has
    // been added.
    const int fd = ::open(QFile::encodeName(big).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; i < 50000; ++i)
        ::close(::openat(fd, std::to_string(i).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    history->add(big, "DISK");
    history->measure();
    executor.drain();
    EXPECT_EQ(history->message(), std::nullopt);
    EXPECT_EQ(history->history("DISK").observations.back().folderBytes.size(), 1u);
    ::close(::openat(fd, "one-more", O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    ::close(fd);
    // Without a later date the new reading would not be added, and the last one would still be the
    // reading that has a size for Big.
    clock.advance(60);
    history->measure();
    executor.drain();
    EXPECT_EQ(history->message(), StorageHistoryController::incompletePrefix + "Big");
    EXPECT_TRUE(history->history("DISK").observations.back().folderBytes.empty());
}

TEST_F(StorageHistory, HistoriesAgeOutOnlyWhenOlderThanEightDays)
{
    StorageJournal journal;
    // Belongs to a volume that is not among the mounts, so measurements have nothing to resolve
    // for it.
    journal.folders = {{QUuid::createUuid(), "Gone", "UNMOUNTED", QByteArray("x")}};
    journal.volumes["UNMOUNTED"].observations = {{clock.now().adding(-VolumeChanges::keptSeconds - 10), 1, {}},
        {clock.now().adding(-VolumeChanges::keptSeconds), 2, {}}};
    store(journal);
    auto history = make();
    // The older reading went at load; the one exactly eight days old stays, as append would keep it.
    EXPECT_EQ(history->history("UNMOUNTED").observations.size(), 1u);
    // The clock has not moved, so the remaining reading is still exactly at the limit and survives
    // this measurement.
    history->measure();
    executor.drain();
    EXPECT_EQ(history->history("UNMOUNTED").observations.size(), 1u);
    EXPECT_EQ(history->message(), std::nullopt); // an unmounted volume's folder is skipped silently
    // One second later the reading is too old. The volume's entry goes with its last reading, but
    // the watched folder stays on the list.
    clock.advance(1);
    history->measure();
    executor.drain();
    EXPECT_EQ(history->journal().volumes.count("UNMOUNTED"), 0u);
    EXPECT_EQ(history->journal().folders.size(), 1u);
}

TEST_F(StorageHistory, TwoVolumesWithOneIdGetOneReading)
{
    // Free space differs between the two mounts, so the check for 700 shows that the first one
    // listed supplies the reading.
    volumes.mounts = {{disk, QStringLiteral("SAME"), 700}, {other, QStringLiteral("SAME"), 900}};
    auto history = make();
    history->measure();
    executor.drain();
    const auto readings = history->history("SAME").observations;
    ASSERT_EQ(readings.size(), 1u);
    EXPECT_EQ(readings.front().free, 700);
}

// The stored bytes lack the volumes key and do not decode. The controller starts with an empty
// journal and copies the original bytes to a second key; the next measurement overwrites the main
// key but leaves that copy alone.
TEST_F(StorageHistory, AnUnreadableJournalIsKeptAsideOnce)
{
    defaults->setData(StorageHistoryController::journalKey, QByteArray(R"({"folders":[]})"));
    auto history = make();
    EXPECT_EQ(history->journal(), StorageJournal{});
    EXPECT_EQ(defaults->data(StorageHistoryController::journalKey + "-unreadable"), QByteArray(R"({"folders":[]})"));
    history->measure();
    executor.drain();
    EXPECT_TRUE(decode<StorageJournal>(*stored()));
    EXPECT_EQ(defaults->data(StorageHistoryController::journalKey + "-unreadable"), QByteArray(R"({"folders":[]})"));
}

TEST_F(StorageHistory, TheFolderPanel)
{
    auto history = make();
    const Volume onDisk{QUrl::fromLocalFile(disk + "/"), "Disk", Capacity{1000, 500}, QStringLiteral("DISK")};
    // A volume without an id opens no panel, as its folders and readings could not be filed under
    // anything.
    history->choose(Volume{onDisk.url, "Disk", onDisk.capacity, std::nullopt});
    EXPECT_EQ(history->picker(), nullptr);
    history->choose(onDisk);
    QFileDialog* panel = history->picker();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Watch a folder on Disk"));
    EXPECT_EQ(panel->labelText(QFileDialog::Accept), QStringLiteral("Watch Folder"));
    EXPECT_EQ(panel->fileMode(), QFileDialog::Directory);
    EXPECT_FALSE(panel->isModal());
    EXPECT_EQ(QDir(panel->directory()).canonicalPath(), disk);
    auto* note = panel->findChild<QLabel*>(QStringLiteral("storage-watch-message"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), StorageHistoryController::panelMessage);
    history->choose(onDisk);
    EXPECT_EQ(history->picker(), panel); // one at a time

    const QString music = folder(disk + "/Music");
    panel->selectUrl(QUrl::fromLocalFile(music));
    // QFileDialog makes accept protected, so it is called through QDialog, where it is public; the
    // virtual call still reaches the file dialog's version.
    static_cast<QDialog*>(panel)->accept(); // the dialog's own accept, as its button does
    EXPECT_EQ(history->picker(), nullptr);
    ASSERT_EQ(history->folders("DISK").size(), 1u);
    EXPECT_EQ(history->folders("DISK").front().name, QStringLiteral("Music"));
    EXPECT_TRUE(history->measuring()); // an added folder is measured at once
    history->choose(onDisk);
    EXPECT_EQ(history->picker(), nullptr); // not while measuring
    executor.drain();

    // A refusal from the panel becomes the message.
    history->choose(onDisk);
    ASSERT_NE(history->picker(), nullptr);
    // Music is watched already, so choosing it again overlaps with itself.
    history->picker()->selectUrl(QUrl::fromLocalFile(music));
    static_cast<QDialog*>(history->picker())->accept();
    EXPECT_EQ(history->message(), StorageHistoryController::overlapText);
}

// Follows one folder from a mount table through the device's id to a stored size, with real files
// instead of the folder-based volumes above.
TEST(StorageHistoryOnLinux, OneRealMeasurement)
{
    // A root whose mount table gives "/" a device with a UUID, over this machine's real files.
    const QString home = QDir(test::TestEnvironment::current().home()).canonicalPath();
    const QString root = home + "/root";
    QDir().mkpath(root + "/proc/self");
    QDir().mkpath(root + "/dev/disk/by-uuid");
    QFile table(root + "/proc/self/mountinfo");
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    table.write("25 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n");
    table.close();
    // The link target is relative, so it leads to dev/sda1 inside the made-up root and not to a
    // device of this machine. The link's name is the id under which the readings are filed below.
    ASSERT_TRUE(QFile::link("../../sda1", root + "/dev/disk/by-uuid/6f1c2e44-93a1-4c8a-9f2e-0d1b7a5e3c21"));
    QFile(root + "/dev/sda1").open(QIODevice::WriteOnly);
    const platform::volumes::LinuxVolumes volumes(root);
    const QString music = home + "/Music";
    QDir().mkpath(music);
    QFile file(music + "/track.flac");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(20000, 'x'));
    file.close();

    auto defaults = platform::defaults::Defaults::isolated(home + "/prefs");
    platform::clock::ManualClock clock;
    platform::executor::QueuedExecutor executor;
    StorageHistoryController history(*defaults, volumes, clock, executor);
    const QString id = QStringLiteral("6f1c2e44-93a1-4c8a-9f2e-0d1b7a5e3c21");
    history.add(music, id);
    history.measure();
    executor.drain();
    EXPECT_EQ(history.message(), std::nullopt);
    const auto readings = history.history(id).observations;
    ASSERT_EQ(readings.size(), 1u);
    // Free space comes from the real file system, so only a lower bound can be checked.
    EXPECT_GT(readings.front().free, 0);
    EXPECT_GE(readings.front().folderBytes.at(history.folders(id).front().id), 20000);
}
