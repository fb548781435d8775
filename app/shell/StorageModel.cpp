/*
 * Keeps the list of volumes with the user's pick, and runs folder scans whose outcome is shown
 * only if it is still wanted. m_scanJob marks the current scan: cancelScan() stops and forgets it,
 * scan() puts a new one in its place, and a finishing scan compares its own job with it. scan()
 * clears both the summary and the notice at its start, so one scan fills at most one of them.
 */
#include "app/shell/StorageModel.h"

#include "app/storage/FolderScanner.h"
#include "platform/executor/Executor.h"
#include "shared/Observed.h"
#include "shared/VeskError.h"

#include <QPointer>

#include <algorithm>

namespace vesk {

StorageModel::StorageModel(platform::executor::Executor& executor, QObject* parent)
    : QObject(parent), m_executor(executor)
{}

StorageModel::~StorageModel()
{
    cancelScan();
}

std::optional<Volume> StorageModel::volume() const
{
    if (m_volumes.empty())
        return std::nullopt;
    if (m_pickedVolume) {
        for (const Volume& volume : m_volumes) {
            if (volume.url == *m_pickedVolume)
                return volume;
        }
    }
    return m_volumes.front();
}

void StorageModel::setVolumes(std::vector<Volume> volumes)
{
    // The new list goes in before the pick is checked against it. Slots of volumesChanged may
    // still see the old pick, but volume() already falls back to the first entry.
    assignObserved(this, m_volumes, std::move(volumes), &StorageModel::volumesChanged);
    if (m_pickedVolume && std::none_of(m_volumes.begin(), m_volumes.end(), [&](const Volume& volume) {
            return volume.url == *m_pickedVolume;
        }))
        assignObserved(this, m_pickedVolume, std::optional<QUrl>(), &StorageModel::pickedVolumeChanged);
}

void StorageModel::selectVolume(const QUrl& url)
{
    // The url is not checked against the list; an unlisted pick makes volume() give the first
    // entry until a list contains it, or setVolumes() clears it.
    assignObserved(this, m_pickedVolume, std::optional<QUrl>(url), &StorageModel::pickedVolumeChanged);
}

void StorageModel::chooseFolder()
{
    emit folderChooserRequested();
}

void StorageModel::setScanning(bool scanning)
{
    assignObserved(this, m_scanning, scanning, &StorageModel::scanningChanged);
}

void StorageModel::cancelScan()
{
    // This only asks the worker to stop. It may run on for a while, but its outcome no longer
    // matches m_scanJob and is dropped.
    if (m_scanJob)
        m_scanJob->request_stop();
    m_scanJob.reset();
    setScanning(false);
}

void StorageModel::scan(const QUrl& folder)
{
    cancelScan();
    assignObserved(this, m_folder, std::optional<FolderSummary>(), &StorageModel::folderChanged);
    assignObserved(this, m_storageNotice, std::optional<QString>(), &StorageModel::storageNoticeChanged);
    setScanning(true);

    auto job = std::make_shared<std::stop_source>();
    m_scanJob = job;
    struct Outcome {
        std::optional<FolderSummary> summary;
        std::optional<QString> error; // absent with a summary, and after a cancellation
    };
    QPointer<StorageModel> self(this);
    m_executor.run(
        [folder](std::stop_token stop) {
            try {
                return Outcome{FolderScanner::scan(folder, stop), std::nullopt};
            } catch (const VeskError& error) {
                return Outcome{std::nullopt, error.message()};
            } catch (const std::exception&) {
                return Outcome{}; // cancelled: never shown
            }
        },
        [self, job](Outcome outcome) {
            // m_scanning alone is not enough: if scan B starts while A is finishing, the flag is
            // true for B, and only the job tells that this outcome is A's.
            if (!self || !self->m_scanning || self->m_scanJob != job)
                return;
            self->m_scanJob.reset();
            self->setScanning(false);
            if (outcome.summary)
                assignObserved(self.data(), self->m_folder, std::move(outcome.summary), &StorageModel::folderChanged);
            else if (outcome.error)
                assignObserved(
                    self.data(), self->m_storageNotice, std::move(outcome.error), &StorageModel::storageNoticeChanged);
        },
        job->get_token());
}

} // namespace vesk
