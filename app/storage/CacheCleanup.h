#pragma once

#include "app/storage/CacheFiles.h"
#include "app/storage/FinderTrash.h"
#include "platform/bookmarks/Bookmarks.h"
#include "platform/files/HomeTrash.h"
#include "shared/CacheWidgetStatus.h"
#include "shared/VeskError.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace platform::clock {
class Clock;
}
namespace platform::defaults {
class Defaults;
}
namespace platform::executor {
class Executor;
}
namespace platform::widgets {
class WidgetCenter;
}
namespace platform::workspace {
class Workspace;
}

namespace vesk {

// The cleanup of one chosen cache folder: it remembers the folder, scans it off the main thread,
// offers its largest files, moves the chosen ones to the Trash after checking each again, and keeps
// the cleanup widget's status file; with one-click Empty Trash on, it empties the Trash. Main thread.
class CacheCleanup final : public QObject {
    Q_OBJECT

public:
    static inline const QString oneClickEmptyTrashKey = QStringLiteral("vesk-one-click-empty-trash");
    static inline const QString folderBookmarkKey = QStringLiteral("vesk-cache-folder-bookmark");
    static inline const QString widgetKind = QStringLiteral("vesk.cleanup");

    static inline const QString noFolder = QStringLiteral("Choose a browser or app cache folder in Tallowmere.");
    static inline const QString staleFolder = QStringLiteral("Choose the cache folder again to renew access.");
    static inline const QString anotherTask = QStringLiteral("Another cache task is running. Try again when it ends.");
    static inline const QString emptyTrashRefused =
        QStringLiteral("Enable one-click Empty Trash in Tallowmere and try again after the current task.");
    static inline const QString emptyTrashEnabledNotice = QStringLiteral("One-click Empty Trash is enabled.");
    static inline const QString trashEmptied = QStringLiteral("The Trash was emptied.");
    static inline const QString openTrashRefused = QStringLiteral("Open the Trash from your file manager.");
    static inline const QString chooserTitle = QStringLiteral("Choose an app’s cache folder");
    static inline const QString chooserConfirm = QStringLiteral("Scan Cache");

    using Completion = std::function<void(std::optional<VeskError>)>;
    // Asks the user for a folder: title, confirm button, starting folder; `chosen` gets the folder,
    // or nothing after Cancel.
    using FolderChooser = std::function<void(
        const QString& title, const QString& confirm, const QString& start, std::function<void(QString)> chosen)>;

    // Takes the last cache status from "cache-scan-v1.json" and reads the one-click setting; touches
    // no folder and writes nothing. Scans and moves run on `executor`, emptying on a serial worker
    // over it. Without a workspace no browser is seen running.
    CacheCleanup(platform::defaults::Defaults& defaults, platform::widgets::WidgetCenter& widgets,
        platform::clock::Clock& clock, platform::executor::Executor& executor,
        platform::workspace::Workspace* workspace, platform::files::HomeTrash trash = {},
        CacheHome caches = CacheHome::current(), QObject* parent = nullptr);

    // The status of the last cache scan, as last handed to the status file.
    const std::optional<CacheWidgetStatus>& status() const { return m_status; }
    // The files offered, largest first.
    const std::vector<CacheFile>& candidates() const { return m_candidates; }
    bool busy() const { return m_busy; }
    const std::optional<QString>& notice() const { return m_notice; }
    bool emptyTrashEnabled() const { return m_emptyTrashEnabled; }
    // Whether a chosen folder is remembered, scanned successfully or not.
    bool remembersFolder() const { return m_remembersFolder; }
    const CacheHome& caches() const { return m_caches; }

    // Replaces the file dialog (tests, and the dashboard's own window as parent).
    void setFolderChooser(FolderChooser chooser) { m_chooser = std::move(chooser); }

    // Asks for a folder, starting in the first browser cache that exists, or in the cache folder; a chosen
    // folder that passes the folder rules is remembered and scanned. Nothing while busy.
    void chooseFolder(bool browser);
    // Scans the remembered folder and stores the status it found, or on failure one that asks for a
    // folder, and reports the error. While busy it fails with `anotherTask` and changes nothing.
    void scan(Completion done = {});
    // Forgets the remembered folder. Nothing while busy.
    void forgetFolder();
    // Shows the Trash in the file manager: "trash:///" where the desktop has a handler for it, else
    // the Trash's files folder, made first when a new account has none. When nothing opens it, the
    // notice says where to find it and this gives false. Also busy.
    bool openTrash();
    // Moves the candidates named by `urls` that still read as scanned to the Trash, then rescans and
    // tells how many moved. Nothing while busy, without a scanned folder or without such candidates;
    // refused with a notice while the browser whose cache it is runs. `done` follows the notice.
    void trash(const std::set<QByteArray>& urls, std::function<void()> done = {});

    // Switches one-click Empty Trash on once the Trash is found to be the user's own.
    void enableEmptyTrash(std::function<void()> done = {});
    void disableEmptyTrash();
    // Empties the Trash; refuses unless one-click Empty Trash is on and nothing else runs.
    void emptyTrash(Completion done = {});

signals:
    void statusChanged();
    void candidatesChanged();
    void busyChanged();
    void noticeChanged();
    void emptyTrashEnabledChanged();
    void remembersFolderChanged();

private:
    void saveFolder(const QString& folder);
    void setEmptyTrashEnabled(bool enabled);
    void setBusy(bool busy);
    void setNotice(std::optional<QString> notice);
    void setCandidates(std::vector<CacheFile> candidates);
    void setRemembersFolder(bool remembers);
    void store(CacheWidgetStatus status);
    void failScan(const VeskError& error, const Completion& done);
    static std::int64_t total(const std::vector<CacheFile>& files);

    platform::defaults::Defaults& m_defaults;
    platform::widgets::WidgetCenter& m_widgets;
    platform::clock::Clock& m_clock;
    platform::executor::Executor& m_executor;
    platform::workspace::Workspace* m_workspace;
    platform::bookmarks::Bookmarks m_bookmarks;
    CacheHome m_caches;
    CacheHome m_realCaches; // both folders resolved, for telling whose cache a resolved folder is
    FinderTrash m_finderTrash;
    FolderChooser m_chooser;

    std::optional<CacheWidgetStatus> m_status;
    std::vector<CacheFile> m_candidates;
    bool m_busy = false;
    std::optional<QString> m_notice;
    bool m_emptyTrashEnabled = false;
    bool m_remembersFolder = false;
    std::optional<QByteArray> m_reviewedFolder;
};

} // namespace vesk
