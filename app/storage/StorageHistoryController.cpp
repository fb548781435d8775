/*
 * Keeps the journal of watched folders and readings: loads it, measures once an hour and on
 * request, and saves it after each change. A measurement runs from measure() through the executor
 * to walk(), which gets a copy of the folder list and returns a WalkResult, and then to merge(),
 * which turns that into one reading per disk. m_measuring is set for that whole path and turns
 * away a second measurement, the folder dialog and add(). The hourly turns begin with start(), and
 * the next one is scheduled after the measurement of the last.
 */
#include "app/storage/StorageHistoryController.h"

#include "app/shell/PanelFileDialog.h"
#include "app/storage/StorageHistoryLog.h"
#include "app/storage/StorageHistoryMeasure.h"
#include "platform/defaults/Defaults.h"
#include "platform/executor/Executor.h"
#include "platform/volumes/Volumes.h"
#include "shared/CancellationError.h"
#include "shared/FileError.h"
#include "shared/Observed.h"
#include "shared/VeskError.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

namespace vesk {

namespace {

// Cleaning first removes a trailing slash, which would otherwise leave an empty name:
// "/data/photos/" gives "photos". The root has no last component and keeps "/".
QString lastComponent(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    return clean == u"/" ? clean : clean.mid(clean.lastIndexOf(u'/') + 1);
}

struct FolderFacts {
    std::optional<QString> volumeUUID;
    bool isDirectory = false;
    bool isVolume = false; // the root of a mounted file system
};

// What the measurement and the panel need to know of a folder; throws FileError when it cannot be read.
FolderFacts factsOf(const QString& path, const platform::volumes::Volumes& volumes)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat status;
    // An empty path, or one with a zero byte at which the C string would end early, is not passed
    // to stat. It is reported as a missing file, since errno would hold nothing useful.
    if (encoded.isEmpty() || encoded.contains('\0') || ::stat(encoded.constData(), &status) != 0) {
        const int error = encoded.isEmpty() || encoded.contains('\0') ? ENOENT : errno;
        throw FileError(error == ENOENT ? FileError::Code::noSuchFile : FileError::Code::readFailed,
            QString::fromLocal8Bit(std::strerror(error)));
    }
    FolderFacts facts;
    facts.isDirectory = S_ISDIR(status.st_mode);
    const QString clean = QDir::cleanPath(path);
    if (facts.isDirectory) {
        struct stat parent;
        const QByteArray up = encoded + "/..";
        // A folder is a mount's root if its parent lies on another device, or if it is its own
        // parent, as "/" is. A parent that can't be examined counts as a root too, so the doubtful
        // case is refused by add().
        facts.isVolume = clean == u"/" || ::stat(up.constData(), &parent) != 0 || parent.st_dev != status.st_dev
            || (parent.st_ino == status.st_ino && parent.st_dev == status.st_dev);
        // A folder can be mounted from the same file system, as with a bind mount, and then has
        // its parent's device number. The list of mounts settles that case.
        if (!facts.isVolume) {
            const auto mounts = volumes.mountedVolumes(false);
            facts.isVolume = std::find(mounts.begin(), mounts.end(), clean) != mounts.end();
        }
    }
    facts.volumeUUID = volumes.uuid(clean);
    return facts;
}

} // namespace

StorageHistoryController::StorageHistoryController(platform::defaults::Defaults& defaults,
    const platform::volumes::Volumes& volumes, platform::clock::Clock& clock, platform::executor::Executor& executor,
    const platform::bookmarks::Bookmarks* bookmarks, QObject* parent)
    : QObject(parent),
      m_defaults(defaults),
      m_volumes(volumes),
      m_clock(clock),
      m_executor(executor),
      m_bookmarks(bookmarks ? *bookmarks : m_ownBookmarks)
{
    if (m_defaults.contains(journalKey)) {
        const auto stored = m_defaults.data(journalKey);
        // A value that is absent as data and one that doesn't decode take the same path: the
        // journal starts empty and the stored value is set aside.
        auto journal = stored ? decode<Journal>(*stored) : std::nullopt;
        if (journal) {
            m_journal = std::move(*journal);
            // Readings that grew too old while the program was not running are dropped in memory;
            // the stored copy follows with the next save.
            prune(m_clock.now());
        } else {
            // Kept aside, so the save that replaces it loses nothing.
            m_defaults.keepUnreadable(journalKey);
        }
    }
}

// Asks a running walk to stop and cancels the next turn. The dialog has no parent widget to delete
// it, so it is deleted here; if it is already gone, the pointer is null and the delete does
// nothing.
StorageHistoryController::~StorageHistoryController()
{
    m_stop.request_stop();
    m_scheduler.cancel();
    delete m_picker.data();
}

std::vector<WatchedDiskFolder> StorageHistoryController::folders(const QString& volumeID) const
{
    std::vector<WatchedDiskFolder> out;
    for (const auto& folder : m_journal.folders)
        if (folder.volumeID == volumeID)
            out.push_back(folder);
    return out;
}

// A disk without readings yields an empty series, so callers need no separate case for a disk that
// was never measured.
VolumeChanges StorageHistoryController::history(const QString& volumeID) const
{
    const auto it = m_journal.volumes.find(volumeID);
    return it == m_journal.volumes.end() ? VolumeChanges{} : it->second;
}

void StorageHistoryController::start()
{
    if (m_started)
        return;
    m_started = true;
    turn();
}

// One turn of the hourly task: measure when the newest reading is an hour old (or lies ahead), then
// sleep until the newest reading will be an hour old.
void StorageHistoryController::turn()
{
    // Starting at a full hour makes a journal without any reading count as due, so the first turn
    // measures at once.
    double age = hour;
    std::optional<Date> newest;
    // The newest reading of all disks decides, not that of each one, because a measurement covers
    // every mounted disk.
    for (const auto& [id, changes] : m_journal.volumes)
        if (!changes.observations.empty() && (!newest || changes.observations.back().date > *newest))
            newest = changes.observations.back().date;
    if (newest)
        age = m_clock.now().since(*newest);
    // A reading 20 minutes old leaves 40 minutes to wait. When a measurement is due, or the age is
    // exactly zero, the wait is a full hour. The lower bound of one second keeps turns from
    // following each other without pause when the remainder is tiny.
    const double wait = std::max(1.0, age > 0 && age < hour ? hour - age : hour);
    // Given to measure() as its completion, so the hour starts once the measurement is over and a
    // long walk can't overlap the next turn.
    const auto sleep = [this, wait] {
        QPointer<StorageHistoryController> self(this);
        m_scheduler = m_clock.after(wait, [self] {
            if (self)
                self->turn();
        });
    };
    if (age >= hour || age < 0)
        measure(sleep);
    else
        sleep();
}

// `done` is called once in either case: after merge() for a measurement started here, or right
// away when one is already running. The second request is then dropped, not queued.
void StorageHistoryController::measure(std::function<void()> done)
{
    if (m_measuring) {
        if (done)
            done();
        return;
    }
    if (done)
        m_whenMeasured.push_back(std::move(done));
    // Set before the walk is handed over, so that a listener reacting to the signals below already
    // finds the controller busy.
    setMeasuring(true);
    setMessage(std::nullopt);
    // The folder list is copied because the journal can change during the walk, as forget() does
    // not wait for it. The result handler holds a guarded pointer and drops the result when the
    // controller is gone.
    m_executor.run([folders = m_journal.folders, volumes = &m_volumes, bookmarks = &m_bookmarks](
                       std::stop_token stop) { return walk(folders, *volumes, *bookmarks, stop); },
        [self = QPointer<StorageHistoryController>(this)](WalkResult result) {
            if (self)
                self->merge(std::move(result));
        },
        m_stop.get_token());
}

// Measures the folders and lists the disks without touching the controller's state; whatever is to
// be stored travels in the result.
StorageHistoryController::WalkResult StorageHistoryController::walk(const std::vector<WatchedDiskFolder>& folders,
    const platform::volumes::Volumes& volumes, const platform::bookmarks::Bookmarks& bookmarks, std::stop_token stop)
{
    WalkResult result;
    result.volumes = Volume::list(volumes);
    std::set<QString> mounted;
    for (const auto& volume : result.volumes)
        if (volume.historyID)
            mounted.insert(*volume.historyID);
    try {
        for (const auto& folder : folders) {
            // A folder whose disk is not mounted is passed over without a failure, so an unplugged
            // disk causes no message. Its earlier readings stay as they are.
            if (!mounted.contains(folder.volumeID))
                continue;
            WatchedDiskFolder::Resolved resolved;
            try {
                resolved = folder.resolve(bookmarks);
            } catch (const std::exception&) {
                result.failures.push_back(folder.name);
                continue;
            }
            const bool access = bookmarks.startAccessing(resolved.path);
            std::optional<std::int64_t> bytes;
            bool matches = false;
            try {
                const FolderFacts facts = factsOf(resolved.path, volumes);
                // The path may now lead to something else, for instance when another disk is
                // mounted in the same place. Its size must not enter this folder's series.
                matches = facts.isDirectory && facts.volumeUUID == folder.volumeID;
            } catch (const FileError&) {}
            // A folder of another kind or on another volume is named, not summed.
            if (matches)
                bytes = WatchedFolderMeasure::allocatedBytes(resolved.path, stop);
            // Covers both a folder that didn't match and one whose measurement gave no total.
            // Either way no size is stored, and the panel shows the folder as awaiting readings
            // instead of a false change.
            if (!bytes)
                result.failures.push_back(folder.name);
            // Renewed only after the match, so a stale reference is never replaced by one to a
            // different folder. The id stays the same, which keeps the earlier sizes attached.
            if (matches && resolved.stale) {
                try {
                    result.renewed[folder.id] = WatchedDiskFolder{
                        folder.id, lastComponent(resolved.path), folder.volumeID, bookmarks.create(resolved.path)};
                } catch (const std::exception&) {
                    // Kept with its old reference, silently.
                }
            }
            if (access)
                bookmarks.stopAccessing(resolved.path);
            if (bytes)
                result.sizes[folder.id] = *bytes;
        }
    } catch (const CancellationError&) {
        return result; // the controller is gone; nothing is merged
    }
    // With no folder to walk no time has passed, and the first list is still current.
    if (!folders.empty())
        result.volumes = Volume::list(volumes); // free space as it is after the walk
    return result;
}

// Readings dated ahead of now stay: after the clock was set back, `append` drops the new reading
// instead, and the series only ages out once the clock has caught up.
void StorageHistoryController::prune(Date now)
{
    // erase returns the next element, so the iterator is advanced in one of two ways, never both.
    // A disk whose readings have all aged out loses its entry.
    for (auto it = m_journal.volumes.begin(); it != m_journal.volumes.end();) {
        it->second.age(now);
        it = it->second.observations.empty() ? m_journal.volumes.erase(it) : std::next(it);
    }
}

// Applies a walk to the journal as it is now, not as it was when the walk began: a folder
// forgotten meanwhile is neither brought back nor given a size.
void StorageHistoryController::merge(WalkResult result)
{
    for (auto& folder : m_journal.folders)
        if (const auto it = result.renewed.find(folder.id); it != result.renewed.end())
            folder = it->second;
    // One date for all disks, so the readings of one measurement carry the same time.
    const Date now = m_clock.now();
    prune(now);
    std::set<QString> seen;
    int ahead = 0;
    for (const auto& volume : result.volumes) {
        // Disks without an id can't be followed. A file system mounted in two places appears twice
        // under one id; the first is used.
        if (!volume.historyID || !seen.insert(*volume.historyID).second)
            continue;
        DiskObservation observation{now, volume.capacity.free, {}};
        // A folder without a size is left out rather than stored as zero, which would look like a
        // folder that had been emptied.
        for (const auto& folder : folders(*volume.historyID))
            if (const auto it = result.sizes.find(folder.id); it != result.sizes.end())
                observation.folderBytes[folder.id] = it->second;
        auto& series = m_journal.volumes[*volume.historyID];
        // Checked before append(), which refuses a reading that is not newer than the last and
        // gives no sign of it.
        if (!series.observations.empty() && series.observations.back().date > now)
            ++ahead;
        series.append(std::move(observation));
    }
    if (ahead > 0)
        qCInfo(lcStorageHistory) << "kept" << ahead
                                 << "storage histories whose newest reading lies ahead of now; was the clock set back?";
    if (!result.failures.isEmpty())
        setMessage(incompletePrefix + result.failures.join(QStringLiteral(", ")));
    // The journal is stored and announced before measuring ends, so a listener to measuringChanged
    // finds the new readings in place.
    save();
    emit journalChanged();
    setMeasuring(false);
    // The callbacks are moved out first because one of them may call measure(), which adds to
    // m_whenMeasured while this loop runs. Measuring has already ended by then, so such a call
    // starts a new walk.
    auto done = std::move(m_whenMeasured);
    m_whenMeasured.clear();
    for (auto& fn : done)
        fn();
}

void StorageHistoryController::save()
{
    // After a failed encoding the journal in memory remains, and the next change tries to save it
    // again.
    try {
        m_defaults.setData(journalKey, encode(m_journal));
    } catch (const VeskError&) {
        // A journal that cannot be encoded is not stored.
    }
}

// Opens the dialog and returns at once; the choice arrives later through `finished`. Without a
// history id there would be no series to put the folder's sizes in.
void StorageHistoryController::choose(const Volume& volume)
{
    if (m_measuring || !volume.historyID)
        return;
    // One dialog at a time. A second request brings the open one forward, and that one keeps the
    // disk it was opened for.
    if (m_picker) {
        m_picker->raise();
        m_picker->activateWindow();
        return;
    }
    // Copied because the handler runs after this call, when `volume` may no longer exist.
    const QString volumeID = *volume.historyID;
    auto* panel = new QFileDialog(nullptr, QStringLiteral("Watch a folder on ") + volume.title);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // Qt's own dialog, so the message can stand in it.
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setFileMode(QFileDialog::Directory);
    panel->setOption(QFileDialog::ShowDirsOnly);
    panel->setLabelText(QFileDialog::Accept, QStringLiteral("Watch Folder"));
    panel->setWindowModality(Qt::NonModal);
    PanelFileDialog::prepare(*panel, m_defaults);
    auto* note = new QLabel(panelMessage, panel);
    note->setObjectName(QStringLiteral("storage-watch-message"));
    note->setWordWrap(true);
    // The note goes into a new last row across all columns. This relies on Qt's dialog using a
    // grid layout; with another layout the note is not placed in it.
    if (auto* grid = qobject_cast<QGridLayout*>(panel->layout()))
        grid->addWidget(note, grid->rowCount(), 0, 1, grid->columnCount());
    const QString mount = volume.url.toLocalFile();
    // For the root disk the directory is left as it was prepared, since "/" would say nothing
    // about where to look.
    if (mount != u"/")
        panel->setDirectory(mount);
    m_picker = panel;
    QPointer<StorageHistoryController> self(this);
    QPointer<QFileDialog> weakPanel(panel);
    connect(panel, &QFileDialog::finished, this, [self, weakPanel, volumeID](int result) {
        if (!self)
            return;
        // Cleared before the result is looked at, so that cancelling or an error also lets the
        // next request open a new dialog.
        self->m_picker = nullptr;
        if (result != QDialog::Accepted || !weakPanel)
            return;
        const QList<QUrl> urls = weakPanel->selectedUrls();
        if (urls.isEmpty() || !urls.front().isLocalFile())
            return;
        // add() reports a refused folder by throwing, and its text becomes the panel's message.
        // This includes a measurement that began while the dialog was open.
        try {
            self->add(urls.front().toLocalFile(), volumeID);
        } catch (const VeskError& error) {
            self->setMessage(error.message());
            return;
        } catch (const FileError& error) {
            self->setMessage(error.message());
            return;
        }
        // Measures right away, so the new folder gets its first size now and can be compared from
        // the next reading on.
        self->measure();
    });
    panel->show();
}

// Checks the folder in full before changing anything: each refusal throws and leaves the journal
// as it was.
void StorageHistoryController::add(const QString& path, const QString& volumeID)
{
    if (m_measuring)
        throw VeskError(waitText);
    // The limit counts the folders of all disks together.
    if (m_journal.folders.size() >= maxFolders)
        throw VeskError(tooManyText);
    const bool access = m_bookmarks.startAccessing(path);
    // Ends the access on every way out of the function, the throws below included. It holds `path`
    // by reference, which is valid because the parameter outlives it.
    struct Stop {
        const platform::bookmarks::Bookmarks& bookmarks;
        const QString& path;
        bool access;
        ~Stop()
        {
            if (access)
                bookmarks.stopAccessing(path);
        }
    } stop{m_bookmarks, path, access};
    const FolderFacts facts = factsOf(path, m_volumes);
    // The folder must lie on the disk the dialog was opened for, as the user can browse elsewhere.
    // A mount's root is refused: the list is for folders inside a disk.
    if (facts.volumeUUID != volumeID || !facts.isDirectory || facts.isVolume)
        throw VeskError(insideVolumeText);
    // Folders that overlap would have the shared files counted twice in the sum taken off the
    // disk's change. A watched folder that can't be located refuses the new one too, since an
    // overlap can't be ruled out.
    for (const auto& watched : folders(volumeID)) {
        WatchedDiskFolder::Resolved resolved;
        try {
            resolved = watched.resolve(m_bookmarks);
        } catch (const std::exception&) {
            throw VeskError(unavailableText);
        }
        if (WatchedFolderMeasure::overlaps(resolved.path, path))
            throw VeskError(overlapText);
    }
    const QByteArray bookmark = m_bookmarks.create(path);
    // The name is taken from the path the new reference leads to, not from the path that was
    // passed in.
    m_journal.folders.push_back(
        WatchedDiskFolder{QUuid::createUuid(), lastComponent(m_bookmarks.resolve(bookmark).path), volumeID, bookmark});
    save();
    emit journalChanged();
}

void StorageHistoryController::forget(const WatchedDiskFolder& folder)
{
    std::erase_if(m_journal.folders, [&](const WatchedDiskFolder& f) { return f.id == folder.id; });
    if (const auto it = m_journal.volumes.find(folder.volumeID); it != m_journal.volumes.end())
        it->second.forget(folder.id);
    save();
    emit journalChanged();
}

void StorageHistoryController::setMeasuring(bool measuring)
{
    assignObserved(this, m_measuring, measuring, &StorageHistoryController::measuringChanged);
}

void StorageHistoryController::setMessage(std::optional<QString> message)
{
    assignObserved(this, m_message, std::move(message), &StorageHistoryController::messageChanged);
}

} // namespace vesk
