#pragma once

#include "app/storage/StorageHistory.h"
#include "app/storage/Volume.h"
#include "platform/bookmarks/Bookmarks.h"
#include "platform/clock/Clock.h"

#include <QFileDialog>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <stop_token>
#include <vector>

namespace platform::defaults {
class Defaults;
}
namespace platform::executor {
class Executor;
}
namespace platform::volumes {
class Volumes;
}

namespace vesk {

// The hourly storage history: readings of every mounted volume with a history id and of up to eight
// watched folders, kept in the journal under "storage-change-journal-v1". Main thread only; the walk
// runs on the executor.
class StorageHistoryController final : public QObject {
    Q_OBJECT

public:
    using Journal = StorageJournal;

    static inline const QString journalKey = QStringLiteral("storage-change-journal-v1");
    static constexpr std::size_t maxFolders = 8;
    static constexpr double hour = 3600;

    static inline const QString waitText = QStringLiteral("Wait for the current measurement and try again.");
    static inline const QString tooManyText =
        QStringLiteral("You can watch up to eight folders. Forget one to add another.");
    static inline const QString insideVolumeText = QStringLiteral("Choose a folder inside the selected volume.");
    static inline const QString unavailableText =
        QStringLiteral("Forget the unavailable folder before adding a new one.");
    static inline const QString overlapText = QStringLiteral("This folder overlaps a folder already being measured.");
    static inline const QString incompletePrefix = QStringLiteral("Incomplete or unavailable: ");
    static inline const QString panelMessage =
        QStringLiteral("Tallowmere measures visible local files in this folder once an hour while it is running.");

    // Loads the journal; measures nothing until started.
    StorageHistoryController(platform::defaults::Defaults& defaults, const platform::volumes::Volumes& volumes,
        platform::clock::Clock& clock, platform::executor::Executor& executor,
        const platform::bookmarks::Bookmarks* bookmarks = nullptr, QObject* parent = nullptr);
    ~StorageHistoryController() override;

    bool measuring() const { return m_measuring; }
    const std::optional<QString>& message() const { return m_message; }
    const Journal& journal() const { return m_journal; }
    // The watched folders on a volume, in the order they were added.
    std::vector<WatchedDiskFolder> folders(const QString& volumeID) const;
    // A volume's readings; empty when there are none.
    VolumeChanges history(const QString& volumeID) const;

    // Starts the hourly measurement once; later calls do nothing.
    void start();
    bool started() const { return m_started; }
    // Measures now unless a measurement runs; `done` is called once it is stored (at once when one
    // was already running).
    void measure(std::function<void()> done = {});
    // Opens the folder panel for a volume with a history id, or brings the open one to the front.
    void choose(const Volume& volume);
    // Stops watching a folder and removes its sizes; allowed while measuring.
    void forget(const WatchedDiskFolder& folder);
    // What confirming the panel does: adds a folder of that volume, or throws the refusal (VeskError)
    // or the file system's error (FileError).
    void add(const QString& path, const QString& volumeID);

    // The open folder panel, or null.
    QFileDialog* picker() const { return m_picker; }

signals:
    void measuringChanged();
    void messageChanged();
    void journalChanged();

private:
    struct WalkResult {
        std::vector<Volume> volumes;
        std::map<QUuid, std::int64_t> sizes;
        QStringList failures;
        std::map<QUuid, WatchedDiskFolder> renewed;
    };
    static WalkResult walk(const std::vector<WatchedDiskFolder>& folders, const platform::volumes::Volumes& volumes,
        const platform::bookmarks::Bookmarks& bookmarks, std::stop_token stop);

    void turn();
    void merge(WalkResult result);
    void save();
    void prune(Date now);
    void setMeasuring(bool measuring);
    void setMessage(std::optional<QString> message);

    platform::defaults::Defaults& m_defaults;
    const platform::volumes::Volumes& m_volumes;
    platform::clock::Clock& m_clock;
    platform::executor::Executor& m_executor;
    platform::bookmarks::Bookmarks m_ownBookmarks;
    const platform::bookmarks::Bookmarks& m_bookmarks;
    Journal m_journal;
    bool m_measuring = false;
    std::optional<QString> m_message;
    bool m_started = false;
    platform::clock::Handle m_scheduler;
    QPointer<QFileDialog> m_picker;
    std::vector<std::function<void()>> m_whenMeasured;
    std::stop_source m_stop; // ends a walk when the controller goes
};

} // namespace vesk
