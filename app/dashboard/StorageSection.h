#pragma once

#include "app/storage/FolderSummary.h"
#include "app/storage/Volume.h"
#include "shared/InstrumentReading.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QComboBox;
class QVBoxLayout;

namespace platform::clock {
class Clock;
}

namespace vesk {

class CapacityStrip;
class ControlButton;
class DashboardInstrument;
class DetailRow;
class FittedLabel;
class StorageChangesView;
class VeskModel;

// The dashboard's storage section: the shown volume's capacity instrument beside its picker and
// figures, the volume's storage history, and the breakdown of a folder the user chooses by file
// category. Its three controls call the model; everything else follows the model's volumes and
// folder scan.
class StorageSection final : public QWidget {
    Q_OBJECT

public:
    StorageSection(VeskModel& model, platform::clock::Clock& clock, QWidget* parent = nullptr);
    ~StorageSection() override;

    // The instrument's reading of a volume's capacity.
    static InstrumentReading capacityReading(const std::optional<Volume>& volume);
    // The categories by bytes, largest first, equal ones by name in plain text order.
    static std::vector<std::pair<QString, std::int64_t>> categories(const FolderSummary& folder);
    // The line under the categories of a scan that stopped early or met unreadable entries; none
    // for a whole scan.
    static std::optional<QString> partialScan(const FolderSummary& folder);

    // Shows the mounted volumes and the one shown; the model's at every change.
    void showVolumes(const std::vector<Volume>& volumes, const std::optional<Volume>& volume);
    // Shows a folder scan's state: its result, whether one runs, the last failure's text.
    void showFolder(const std::optional<FolderSummary>& folder, bool scanning, const std::optional<QString>& notice);

    DashboardInstrument* instrument() const { return m_instrument; }
    // Null while no volume is known.
    QComboBox* volumePicker() const;
    CapacityStrip* strip() const { return m_strip; }
    StorageChangesView* changes() const { return m_changes; }
    // The shown rows by title (the folder row by the folder's name), for tests and assistive tools.
    DetailRow* row(const QString& title) const;
    // The category rows shown, in order, as name and byte text.
    std::vector<std::pair<QString, QString>> categoryRows() const;
    // The shown partial-scan line, empty without one; the note under the breakdown.
    QString partialScanText() const;
    QString folderNote() const;
    ControlButton* chooseButton() const { return m_choose; }
    ControlButton* cancelButton() const { return m_cancel; }

private:
    struct CategoryRow;

    void refreshVolume();
    void refreshFolder();

    QPointer<VeskModel> m_model;
    DashboardInstrument* m_instrument = nullptr;
    FittedLabel* m_noVolume = nullptr;
    QWidget* m_volumeBlock = nullptr;
    QComboBox* m_picker = nullptr;
    CapacityStrip* m_strip = nullptr;
    DetailRow* m_capacity = nullptr;
    DetailRow* m_used = nullptr;
    DetailRow* m_available = nullptr;
    StorageChangesView* m_changes = nullptr;
    QWidget* m_progress = nullptr;
    ControlButton* m_cancel = nullptr;
    ControlButton* m_choose = nullptr;
    QWidget* m_result = nullptr;
    DetailRow* m_folder = nullptr;
    QVBoxLayout* m_categoryList = nullptr;
    std::map<QString, std::unique_ptr<CategoryRow>> m_categoryRows; // the widgets belong to the list
    FittedLabel* m_partial = nullptr;
    FittedLabel* m_note = nullptr;
};

} // namespace vesk
