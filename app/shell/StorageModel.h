#pragma once

#include "app/storage/FolderSummary.h"
#include "app/storage/Volume.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

namespace platform::executor {
class Executor;
}

namespace vesk {

// The central model's storage: the mounted volumes the monitoring loop lists, the volume the user
// picked, and the folder scan, one at a time off the main thread. Main thread only.
class StorageModel final : public QObject {
    Q_OBJECT

public:
    explicit StorageModel(platform::executor::Executor& executor, QObject* parent = nullptr);
    ~StorageModel() override;

    const std::vector<Volume>& volumes() const { return m_volumes; }
    const std::optional<QUrl>& pickedVolume() const { return m_pickedVolume; }
    // The picked volume while it is listed, else the first one.
    std::optional<Volume> volume() const;
    const std::optional<FolderSummary>& folder() const { return m_folder; }
    bool scanning() const { return m_scanning; }
    const std::optional<QString>& storageNotice() const { return m_storageNotice; }

    // A new list from the monitoring loop; a picked volume no longer in it is forgotten.
    void setVolumes(std::vector<Volume> volumes);
    void selectVolume(const QUrl& url);
    // Asks the view that shows the chooser to open it.
    void chooseFolder();
    void cancelScan();
    // Scans a folder the chooser gave; the result lands in `folder` or `storageNotice`.
    void scan(const QUrl& folder);

signals:
    void volumesChanged();
    void pickedVolumeChanged();
    void folderChanged();
    void scanningChanged();
    void storageNoticeChanged();
    void folderChooserRequested();

private:
    void setScanning(bool scanning);

    platform::executor::Executor& m_executor;
    std::vector<Volume> m_volumes;
    std::optional<QUrl> m_pickedVolume;
    std::optional<FolderSummary> m_folder;
    bool m_scanning = false;
    std::optional<QString> m_storageNotice;
    std::shared_ptr<std::stop_source> m_scanJob;
};

} // namespace vesk
