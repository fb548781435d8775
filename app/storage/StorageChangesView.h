#pragma once

#include "app/storage/StorageHistory.h"
#include "app/storage/Volume.h"
#include "shared/CalendarContext.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <cstdint>
#include <map>
#include <optional>

class QBoxLayout;

namespace platform::clock {
class Clock;
}

namespace vesk {

class ControlButton;
class DetailRow;
class FittedLabel;
class InkText;
class SegmentedControl;
class StorageHistoryController;

// "What changed on this disk?": for one volume, how the available space and each watched folder
// changed between two readings of the storage history over the chosen period, and what no watched
// folder explains. It keeps only its period; everything else follows the history.
class StorageChangesView final : public QWidget {
    Q_OBJECT

public:
    StorageChangesView(StorageHistoryController& history, std::optional<Volume> volume, platform::clock::Clock& clock,
        CalendarContext calendar = CalendarContext::current(), QWidget* parent = nullptr);
    ~StorageChangesView() override;

    // A signed byte difference: "No change", "+" or "−" (U+2212) and the decimal byte count.
    static QString change(std::int64_t difference);

    void setVolume(std::optional<Volume> volume);
    const std::optional<Volume>& volume() const { return m_volume; }
    DiskPeriod period() const { return m_period; }
    void setPeriod(DiskPeriod period);

    // The texts a user reads, for tests and assistive tools: the comparison line (the date range,
    // or one of the first-reading texts), and each folder's change by name.
    QString comparisonText() const;
    std::map<QString, QString> folderChanges() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct FolderRow;

    void refresh();
    void refreshFolders(const std::optional<VolumeChanges::Pair>& pair);

    StorageHistoryController& m_history;
    platform::clock::Clock& m_clock;
    CalendarContext m_calendar;
    std::optional<Volume> m_volume;
    DiskPeriod m_period = DiskPeriod::today;

    QWidget* m_panel = nullptr;
    QWidget* m_content = nullptr;
    QWidget* m_progress = nullptr;
    ControlButton* m_measure = nullptr;
    FittedLabel* m_noHistory = nullptr;
    QWidget* m_block = nullptr;
    SegmentedControl* m_periods = nullptr;
    DetailRow* m_available = nullptr;
    InkText* m_dates = nullptr;
    FittedLabel* m_firstReading = nullptr;
    ControlButton* m_watch = nullptr;
    QBoxLayout* m_rows = nullptr;
    std::map<QUuid, FolderRow*> m_folderRows;
    DetailRow* m_unattributed = nullptr;
    FittedLabel* m_message = nullptr;
};

} // namespace vesk
