/*
 * Runs the cache cleanup: choosing and remembering a folder, scanning it, moving chosen files to
 * the Trash, and emptying the Trash once that is enabled. The folder is kept as a bookmark in the
 * defaults; a successful scan sets the reviewed folder and candidates, without which trash() does
 * nothing. File work runs on the executor with copied values, and its results come back through a
 * QPointer, so they are dropped if this object is gone. m_busy keeps the tasks apart, and store()
 * publishes each new status to the widget.
 */
#include "app/storage/CacheCleanup.h"

#include "app/shell/PanelFileDialog.h"
#include "app/storage/CacheBrowsers.h"
#include "platform/clock/Clock.h"
#include "platform/defaults/Defaults.h"
#include "platform/executor/Executor.h"
#include "platform/widgets/WidgetCenter.h"
#include "platform/workspace/Workspace.h"
#include "shared/CancellationError.h"
#include "shared/FileError.h"
#include "shared/Observed.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QUrl>

#include <cstdlib>
#include <limits>
#include <memory>
#include <variant>

namespace vesk {

namespace {

// Stands in the widget status for the folder's name when no folder is known.
const QString placeholderFolder = QStringLiteral("Cache");

// A folder dialog, as a sheet on the active window when there is one.
void chooseWithDialog(platform::defaults::Defaults& defaults, const QString& title, const QString& confirm,
    const QString& start, std::function<void(QString)> chosen)
{
    QWidget* window = QApplication::activeWindow();
    auto* dialog = new QFileDialog(window, title, start);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    // ~/.cache and ~/.var are hidden folders: they must be reachable from the dialog.
    dialog->setFilter(dialog->filter() | QDir::Hidden);
    dialog->setLabelText(QFileDialog::Accept, confirm);
    // Without an active window there is nothing to attach a sheet to, so the dialog blocks the
    // whole application instead.
    dialog->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    PanelFileDialog::prepare(*dialog, defaults);
    // Set again after prepare(), so that the dialog opens at `start` whatever folder the
    // preparation left.
    dialog->setDirectory(start);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [chosen = std::move(chosen)](const QString& path) {
        if (!path.isEmpty())
            chosen(path);
    });
    dialog->open();
}

QString lastComponent(const QByteArray& path)
{
    // "/a/b" gives "b". Without a slash, lastIndexOf gives -1 and the whole path is kept.
    return QFile::decodeName(path.mid(path.lastIndexOf('/') + 1));
}

QByteArray realFolder(const QByteArray& folder)
{
    // realpath allocates the result with malloc, so it must be released with free. When it fails,
    // for instance because the folder does not exist, the path is used as given.
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(folder.constData(), nullptr), &std::free);
    return real ? QByteArray(real.get()) : folder;
}

// What a scan worker hands back: the folder it scanned with its files, or the error to report.
struct ScanResult {
    QByteArray root;
    std::vector<CacheFile> files;
    std::optional<VeskError> error;
};

// The number of files moved, or the error that stopped the move.
struct MoveResult {
    int moved = 0;
    std::optional<VeskError> error;
};

} // namespace

// Restores the status and both settings from where they were stored, and starts no scan.
// m_realCaches is made from m_caches because `caches` has already been moved from, so m_caches
// must stay declared before it.
CacheCleanup::CacheCleanup(platform::defaults::Defaults& defaults, platform::widgets::WidgetCenter& widgets,
    platform::clock::Clock& clock, platform::executor::Executor& executor, platform::workspace::Workspace* workspace,
    platform::files::HomeTrash trash, CacheHome caches, QObject* parent)
    : QObject(parent),
      m_defaults(defaults),
      m_widgets(widgets),
      m_clock(clock),
      m_executor(executor),
      m_workspace(workspace),
      m_caches(std::move(caches)),
      m_realCaches(realFolder(m_caches.home), realFolder(m_caches.cache)),
      m_finderTrash(executor, std::move(trash)),
      m_chooser([&defaults](const QString& title, const QString& confirm, const QString& start,
                    std::function<void(QString)> chosen) {
          chooseWithDialog(defaults, title, confirm, start, std::move(chosen));
      }),
      m_status(CacheWidgetStatus::read()),
      m_emptyTrashEnabled(defaults.boolean(oneClickEmptyTrashKey).value_or(false)),
      m_remembersFolder(defaults.data(folderBookmarkKey).has_value())
{}

void CacheCleanup::chooseFolder(bool browser)
{
    if (m_busy)
        return;
    const QByteArray start = browser ? CacheBrowsers::startFolder(m_caches) : m_caches.cache;
    // The dialog can stay open for a long time; the guarded pointer drops the choice if this
    // object is destroyed meanwhile.
    m_chooser(chooserTitle, chooserConfirm, QFile::decodeName(start), [self = QPointer(this)](QString folder) {
        if (self)
            self->saveFolder(folder);
    });
}

void CacheCleanup::saveFolder(const QString& folder)
{
    QByteArray root;
    QByteArray bookmark;
    // Both steps that can refuse the folder come before any change, so after a failure the earlier
    // folder, its candidates and its bookmark are still in place.
    try {
        root = CacheFiles::validate(QFile::encodeName(folder), m_caches);
        bookmark = m_bookmarks.create(folder);
    } catch (const VeskError& error) {
        return setNotice(error.message());
    } catch (const FileError& error) {
        return setNotice(error.message());
    }
    m_defaults.setData(folderBookmarkKey, bookmark);
    setRemembersFolder(true);
    // The old listing belongs to the folder just replaced. Clearing it keeps trash() from acting
    // on those files before the new scan is finished.
    m_reviewedFolder.reset();
    setCandidates({});
    setNotice(std::nullopt);
    store(CacheWidgetStatus(lastComponent(root), std::nullopt, std::nullopt, m_clock.now(), false));
    m_executor.post(this, [this] { scan(); });
}

// Resolves the remembered folder here, then validates and lists it on the executor. `done` gets no
// value on success and the error otherwise, including a refusal while busy; it is not called if
// this object is destroyed during the scan.
void CacheCleanup::scan(Completion done)
{
    if (m_busy) {
        if (done)
            done(VeskError(anotherTask));
        return;
    }
    // From here each way out must clear the flag: failScan() does so, and so does the worker's
    // result handler.
    setBusy(true);
    setNotice(std::nullopt);
    m_reviewedFolder.reset();
    setCandidates({});

    const auto bookmark = m_defaults.data(folderBookmarkKey);
    if (!bookmark)
        return failScan(VeskError(noFolder), done);
    QString folder;
    try {
        const auto resolved = m_bookmarks.resolve(*bookmark);
        // A stale bookmark is refused even though it resolved to a path, so the user has to choose
        // the folder again.
        if (resolved.stale)
            return failScan(VeskError(staleFolder), done);
        folder = resolved.path;
    } catch (const FileError& error) {
        return failScan(VeskError(error.message()), done);
    }

    // The worker gets its own copies of the folder and the cache paths and does not touch this
    // object, which may change or go away while it runs.
    m_executor.run(
        [folder = QFile::encodeName(folder), caches = m_caches](std::stop_token stop) {
            ScanResult result;
            try {
                result.root = CacheFiles::validate(folder, caches);
                result.files = CacheFiles::scan(result.root, caches, stop);
            } catch (const VeskError& error) {
                result.error = error;
            } catch (const FileError& error) {
                result.error = VeskError(error.message());
            } catch (const CancellationError&) {
                result.error = VeskError(CacheFiles::unreadable);
            }
            return result;
        },
        [self = QPointer(this), bookmark = *bookmark, done](ScanResult result) {
            if (!self)
                return;
            // A folder chosen while this scan ran replaced the one scanned: its files are not shown.
            if (self->m_defaults.data(folderBookmarkKey) != bookmark) {
                // scan() refuses to start while busy, so the flag is cleared first. `done` goes
                // along and is called by the repeated scan instead.
                self->setBusy(false);
                return self->scan(done);
            }
            if (result.error)
                return self->failScan(*result.error, done);
            self->m_reviewedFolder = result.root;
            // Count and total are taken before the files are moved into the candidates, which
            // leaves the result's list without them.
            const auto count = static_cast<int>(result.files.size());
            const std::int64_t bytes = total(result.files);
            self->setCandidates(std::move(result.files));
            self->store(CacheWidgetStatus(lastComponent(result.root), bytes, count, self->m_clock.now(), false));
            self->setBusy(false);
            if (done)
                done(std::nullopt);
        });
}

// The common end of a failed scan. The status keeps the last known folder name but loses its
// figures, and busy is cleared before `done` so that the callback can start another task.
void CacheCleanup::failScan(const VeskError& error, const Completion& done)
{
    setNotice(error.message());
    store(CacheWidgetStatus(
        m_status ? m_status->folder : placeholderFolder, std::nullopt, std::nullopt, m_clock.now(), true));
    setBusy(false);
    if (done)
        done(error);
}

void CacheCleanup::forgetFolder()
{
    if (m_busy)
        return;
    // Removes the folder and what was learned from it; the setting for emptying the Trash is left
    // as it is.
    m_defaults.remove(folderBookmarkKey);
    setRemembersFolder(false);
    m_reviewedFolder.reset();
    setCandidates({});
    setNotice(std::nullopt);
    store(CacheWidgetStatus(placeholderFolder, std::nullopt, std::nullopt, m_clock.now(), true));
}

// Returns whether the Trash was opened. Whichever step fails, the user sees the same notice and
// not the particular error.
bool CacheCleanup::openTrash()
{
    // A new account has no Trash until something is trashed; the file manager cannot show a folder
    // that is not there.
    const platform::files::HomeTrash& trash = m_finderTrash.trash();
    std::optional<QString> error = trash.prepare();
    if (!error) {
        const QUrl target = platform::workspace::handlesScheme(QStringLiteral("trash"))
            ? QUrl(QStringLiteral("trash:///"))
            : QUrl::fromLocalFile(trash.folder() + QStringLiteral("/files"));
        error = m_workspace ? m_workspace->openURL(target) : QStringLiteral("nothing opens folders here");
    }
    if (!error)
        return true;
    setNotice(openTrashRefused);
    return false;
}

// Moves the ticked files, then scans again so that the list shows what is left. `done` is also
// called when nothing is done: while busy, without a reviewed folder, or when no path matches.
void CacheCleanup::trash(const std::set<QByteArray>& urls, std::function<void()> done)
{
    // Holds `done` by reference, so it may be used just for the early returns, before `done` is
    // moved into the result handler.
    const auto finish = [&done] {
        if (done)
            done();
    };
    if (m_busy || !m_reviewedFolder)
        return finish();
    std::vector<CacheFile> chosen;
    // Picks from the reviewed candidates instead of trusting the given paths: a path that was not
    // in the last scan is ignored.
    for (const CacheFile& file : m_candidates)
        if (urls.count(file.url))
            chosen.push_back(file);
    if (chosen.empty())
        return finish();
    // The owner is looked up with the resolved cache paths, because a path reached through a link
    // would not match by its text.
    if (const CacheBrowser* browser = CacheBrowsers::owning(*m_reviewedFolder, m_realCaches); browser && m_workspace) {
        const QStringList running = m_workspace->runningProgramNames();
        for (const QString& program : browser->programs) {
            if (running.contains(program)) {
                setNotice(QStringLiteral("Quit ") + browser->name
                    + QStringLiteral(" before moving its cache files to the Trash."));
                return finish();
            }
        }
    }
    setBusy(true);
    setNotice(std::nullopt);
    // Taken now because `chosen` is moved into the worker below.
    const int asked = static_cast<int>(chosen.size());
    m_executor.run(
        [folder = *m_reviewedFolder, chosen = std::move(chosen), caches = m_caches](std::stop_token) {
            MoveResult result;
            try {
                // The folder is validated again, since it may have been changed or replaced since
                // the scan.
                const QByteArray root = CacheFiles::validate(folder, caches);
                result.moved = CacheFiles::moveToTrash(chosen, root).count;
            } catch (const VeskError& error) {
                result.error = error;
            } catch (const FileError& error) {
                result.error = VeskError(error.message());
            }
            return result;
        },
        [self = QPointer(this), asked, done = std::move(done)](MoveResult result) {
            if (!self)
                return;
            // Must come before the new scan, which would otherwise be refused as a second task.
            self->setBusy(false);
            if (result.error) {
                self->setNotice(result.error->message());
                if (done)
                    done();
                return;
            }
            const int moved = result.moved;
            // The scan clears the notice when it starts, so the outcome of the move is set after
            // it ends. It also replaces a notice from a failed scan. With 3 of 5 files moved the
            // text is "Moved 3 of 5 files." and the reason.
            self->scan([self, moved, asked, done](std::optional<VeskError>) {
                if (!self)
                    return;
                self->setNotice(moved == asked
                        ? QStringLiteral("Moved %1 files to the Trash.").arg(moved)
                        : QStringLiteral("Moved %1 of %2 files. The rest changed or could not be moved.")
                              .arg(moved)
                              .arg(asked));
                if (done)
                    done();
            });
        });
}

// Asks for authorization first and turns the setting on only if that succeeds; after an error the
// setting stays as it was and the error becomes the notice.
void CacheCleanup::enableEmptyTrash(std::function<void()> done)
{
    if (m_busy) {
        if (done)
            done();
        return;
    }
    setBusy(true);
    m_finderTrash.authorize(true, [self = QPointer(this), done = std::move(done)](std::optional<VeskError> error) {
        if (!self)
            return;
        if (error) {
            self->setNotice(error->message());
        } else {
            self->setEmptyTrashEnabled(true);
            self->setNotice(emptyTrashEnabledNotice);
        }
        self->setBusy(false);
        if (done)
            done();
    });
}

void CacheCleanup::disableEmptyTrash()
{
    if (m_busy)
        return;
    // Turning the setting off needs no authorization, so it takes effect at once.
    setEmptyTrashEnabled(false);
    setNotice(std::nullopt);
}

// Refuses unless the setting is on and no other task runs. Unlike the other tasks, `done` is
// called even if this object is gone by the end.
void CacheCleanup::emptyTrash(Completion done)
{
    if (!m_emptyTrashEnabled || m_busy) {
        if (done)
            done(VeskError(emptyTrashRefused));
        return;
    }
    setBusy(true);
    m_finderTrash.empty([self = QPointer(this), done = std::move(done)](std::optional<VeskError> error) {
        if (self) {
            // Reads the error before it is moved into `done` below.
            self->setNotice(error ? error->message() : trashEmptied);
            self->setBusy(false);
        }
        if (done)
            done(std::move(error));
    });
}

void CacheCleanup::setEmptyTrashEnabled(bool enabled)
{
    assignObserved(this, m_emptyTrashEnabled, enabled, &CacheCleanup::emptyTrashEnabledChanged);
    m_defaults.setBoolean(oneClickEmptyTrashKey, enabled);
    // Writes the status again so that the widget learns of the new setting. With no status yet, a
    // placeholder without figures carries it.
    store(m_status.value_or(CacheWidgetStatus(placeholderFolder, std::nullopt, std::nullopt, m_clock.now(), true)));
}

// Callers need not set emptyTrashEnabled, as it is filled in here from the current setting. The
// status in memory changes before the write, so it stands even if the write fails, and the failure
// becomes the notice.
void CacheCleanup::store(CacheWidgetStatus status)
{
    status.emptyTrashEnabled = m_emptyTrashEnabled;
    assignObserved(this, m_status, std::optional(status), &CacheCleanup::statusChanged);
    try {
        status.write();
    } catch (const VeskError& error) {
        setNotice(error.message());
    } catch (const FileError& error) {
        setNotice(error.message());
    }
    // Comes after the write, so that the reloaded widget can find the new status.
    m_widgets.reloadTimelines(widgetKind);
}

std::int64_t CacheCleanup::total(const std::vector<CacheFile>& files)
{
    std::int64_t sum = 0;
    // Adds at most the room left below the largest value, so the sum stops there instead of
    // overflowing: with room for 10, a file of 25 bytes adds 10.
    for (const CacheFile& file : files)
        sum += std::min(file.bytes, std::numeric_limits<std::int64_t>::max() - sum);
    return sum;
}

void CacheCleanup::setBusy(bool busy)
{
    // Observers hear of a change through busyChanged, so other code here should use this setter
    // and not assign m_busy itself. The setters below work the same way.
    assignObserved(this, m_busy, busy, &CacheCleanup::busyChanged);
}

void CacheCleanup::setNotice(std::optional<QString> notice)
{
    assignObserved(this, m_notice, std::move(notice), &CacheCleanup::noticeChanged);
}

void CacheCleanup::setCandidates(std::vector<CacheFile> candidates)
{
    assignObserved(this, m_candidates, std::move(candidates), &CacheCleanup::candidatesChanged);
}

void CacheCleanup::setRemembersFolder(bool remembers)
{
    assignObserved(this, m_remembersFolder, remembers, &CacheCleanup::remembersFolderChanged);
}

} // namespace vesk
