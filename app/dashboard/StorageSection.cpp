/*
 * Builds the storage page: the capacity instrument, the volume panel, the storage changes and the
 * folder breakdown. Two separate paths feed it from the model. Volume signals lead through
 * refreshVolume() to showVolumes(), and folder, scan and notice signals through refreshFolder() to
 * showFolder(). User actions go the other way, as requests to the model, and the page changes only
 * when the model signals back. Category rows are kept by name and reused from one folder to the
 * next.
 */
#include "app/dashboard/StorageSection.h"

#include "app/dashboard/CapacityStrip.h"
#include "app/dashboard/Dashboard.h"
#include "app/dashboard/DashboardInstrument.h"
#include "app/dashboard/SectionKit.h"
#include "app/shell/VeskModel.h"
#include "app/storage/StorageChangesView.h"
#include "shared/Measures.h"
#include "shared/design/Accessibility.h"
#include "shared/design/ControlButton.h"
#include "shared/design/DetailRow.h"
#include "shared/design/Finish.h"
#include "shared/design/InkText.h"
#include "shared/design/Panel.h"
#include "shared/design/ProgressRing.h"
#include "shared/design/SectionLabel.h"
#include "shared/design/Shapes.h"
#include "shared/design/ViewEnvironment.h"

#include <QPainter>

#include <algorithm>

namespace vesk {

namespace {

const TextStyle rowStyle{12};

// A category's share of the folder: a capsule rail with the share in the text ink.
class ShareBar final : public QWidget {
public:
    ShareBar()
    {
        setFixedHeight(6);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        hideFromAccessibility(*this);
    }

    double share() const { return m_share; }
    void setShare(double share)
    {
        // Avoids a repaint when a refresh brings the same share.
        if (share == m_share)
            return;
        m_share = share;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = ViewEnvironment::of(this).scheme;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF rail = rect();
        painter.fillPath(Shapes::capsule(rail), Finish::line(scheme));
        // The fill is a part of the rail's width: a share of 0.25 on a rail of 200 draws 50
        // points. At zero only the rail is drawn.
        if (m_share > 0)
            painter.fillPath(
                Shapes::capsule(QRectF(0, 0, rail.width() * m_share, rail.height())), Finish::text(scheme));
    }

private:
    double m_share = 0;
};

} // namespace

// Plain pointers to the widgets of one category line. The struct owns none of them: they belong to
// their Qt parent, so dropping a row here deletes no widget.
struct StorageSection::CategoryRow {
    QWidget* widget;
    FittedLabel* name;
    ShareBar* bar;
    InkText* bytes;
};

StorageSection::StorageSection(VeskModel& model, platform::clock::Clock& clock, QWidget* parent)
    : QWidget(parent), m_model(&model)
{
    setObjectName(QStringLiteral("dashboard-storage"));
    auto* parts = SectionKit::column(16, this);

    auto* columns = SectionKit::row(16);
    auto* left = SectionKit::column(0);
    m_instrument = Dashboard::instrument(Module::storage, capacityReading(model.volume()));
    left->addWidget(m_instrument);
    columns->addWidget(SectionKit::panel(left), 1, Qt::AlignTop);

    auto* volumes = SectionKit::column(8);
    volumes->addWidget(new SectionLabel(QStringLiteral("Local volumes")));
    m_noVolume = SectionKit::note(QStringLiteral("No readable volume capacity"), 13);
    m_noVolume->setObjectName(QStringLiteral("storage-no-volume"));
    volumes->addWidget(m_noVolume);
    // Everything that needs a volume sits in one widget, so a single call hides or shows it
    // against the "No readable volume capacity" note.
    m_volumeBlock = new QWidget;
    auto* block = SectionKit::column(8, m_volumeBlock);
    m_picker = new SectionKit::Picker(QStringLiteral("Volume"));
    m_picker->setObjectName(QStringLiteral("storage-volume"));
    // The activated signal comes from a user's choice only, not from setCurrentIndex(), so showing
    // the model's volume never sends a selection back to it.
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        if (m_model)
            m_model->selectVolume(m_picker->itemData(index).toUrl());
    });
    block->addWidget(m_picker);
    block->addWidget(new SectionKit::Divider);
    auto* stripRow = SectionKit::row(0);
    stripRow->setContentsMargins(0, 3, 0, 3);
    m_strip = new CapacityStrip;
    m_strip->setFixedHeight(13);
    stripRow->addWidget(m_strip);
    block->addLayout(stripRow);
    m_capacity = new DetailRow(QStringLiteral("Capacity"), QString());
    m_used = new DetailRow(QStringLiteral("Used"), QString());
    m_available = new DetailRow(QStringLiteral("Available"), QString());
    for (DetailRow* row : {m_capacity, m_used, m_available})
        block->addWidget(row);
    volumes->addWidget(m_volumeBlock);
    auto* pooled = SectionKit::note(QStringLiteral("Volumes on one disk pool (btrfs, LVM) can share space. Your file "
                                                   "manager may count space differently."),
        12);
    pooled->setObjectName(QStringLiteral("storage-volume-note"));
    volumes->addWidget(pooled);
    volumes->addStretch(1);
    columns->addWidget(SectionKit::panel(volumes), 1, Qt::AlignTop);
    parts->addLayout(columns);

    m_changes = new StorageChangesView(model.storageHistory(), model.volume(), clock);
    parts->addWidget(m_changes);

    auto* breakdown = SectionKit::column(12);
    auto* header = SectionKit::row(8);
    header->addWidget(new SectionLabel(QStringLiteral("Folder breakdown")));
    header->addStretch(1);
    // The ring and the cancel button share the header with the choose button; showFolder() decides
    // which of them are visible.
    m_progress = new ProgressRing(QStringLiteral("In progress"));
    m_progress->setObjectName(QStringLiteral("storage-scan-progress"));
    header->addWidget(m_progress);
    m_cancel = new ControlButton(QStringLiteral("Cancel"));
    m_cancel->setObjectName(QStringLiteral("storage-scan-cancel"));
    connect(m_cancel, &QAbstractButton::clicked, this, [this] {
        if (m_model)
            m_model->cancelScan();
    });
    header->addWidget(m_cancel);
    m_choose = new ControlButton(QStringLiteral("Choose folder"), true);
    m_choose->setObjectName(QStringLiteral("storage-choose-folder"));
    m_choose->setSymbol(QStringLiteral("folder"));
    connect(m_choose, &QAbstractButton::clicked, this, [this] {
        if (m_model)
            m_model->chooseFolder();
    });
    header->addWidget(m_choose);
    breakdown->addLayout(header);

    // Holds the folder's row, its categories and the partial-scan text, to be hidden together
    // while there is no folder. The note below stays outside, as it is shown in either case.
    m_result = new QWidget;
    auto* result = SectionKit::column(12, m_result);
    m_folder = new DetailRow(QString(), QString());
    m_folder->setObjectName(QStringLiteral("storage-folder"));
    result->addWidget(m_folder);
    // Empty at first; showFolder() fills it. As it is nested in the result widget's layout, the
    // rows inserted later become children of that widget.
    m_categoryList = SectionKit::column(12);
    result->addLayout(m_categoryList);
    m_partial = SectionKit::note(QString(), 12, FittedLabel::Ink::primary);
    m_partial->setObjectName(QStringLiteral("storage-partial-scan"));
    result->addWidget(m_partial);
    breakdown->addWidget(m_result);
    m_note = SectionKit::note(QString(), 12);
    m_note->setObjectName(QStringLiteral("storage-folder-note"));
    breakdown->addWidget(m_note);
    parts->addWidget(SectionKit::panel(breakdown));

    // Both the list of volumes and the user's pick decide which volume is shown, so either change
    // redraws the whole volume part.
    connect(&model, &VeskModel::volumesChanged, this, &StorageSection::refreshVolume);
    connect(&model, &VeskModel::pickedVolumeChanged, this, &StorageSection::refreshVolume);
    connect(&model, &VeskModel::folderChanged, this, &StorageSection::refreshFolder);
    connect(&model, &VeskModel::scanningChanged, this, &StorageSection::refreshFolder);
    connect(&model, &VeskModel::storageNoticeChanged, this, &StorageSection::refreshFolder);
    // The signals report later changes only, so both parts are filled once here, after all the
    // widgets they touch exist.
    refreshVolume();
    refreshFolder();
}

InstrumentReading StorageSection::capacityReading(const std::optional<Volume>& volume)
{
    // A missing volume gives a dash and no fraction, which keeps it apart from an empty disk with
    // a fraction of zero.
    if (!volume)
        return {QStringLiteral("—"), QStringLiteral("Capacity unavailable"), std::nullopt, {}};
    const double fraction = volume->capacity.fraction();
    return {QString::number(Measures::percent(fraction)) + QStringLiteral("%"),
        volume->title + QStringLiteral(" · Used"), fraction, {}};
}

std::vector<std::pair<QString, std::int64_t>> StorageSection::categories(const FolderSummary& folder)
{
    std::vector<std::pair<QString, std::int64_t>> sorted(folder.counts.begin(), folder.counts.end());
    // Largest first, with equal sizes in order of name so that ties do not swap places between
    // refreshes. B at 500, A at 500 and C at 900 come out as C, A, B.
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        if (a.second != b.second)
            return a.second > b.second;
        return QString::compare(a.first, b.first, Qt::CaseSensitive) < 0;
    });
    return sorted;
}

std::optional<QString> StorageSection::partialScan(const FolderSummary& folder)
{
    // Reaching the limit makes the scan partial on its own, so it is tested first and the text
    // gives the unreadable count even when it is 0.
    if (folder.reachedLimit)
        return QStringLiteral("Partial scan · 100,000 entry limit reached · %1 unreadable").arg(folder.skipped);
    if (folder.skipped >= 1)
        return QStringLiteral("Partial scan · %1 unreadable entries").arg(folder.skipped);
    // None means that the scan was complete, and showFolder() then hides the line.
    return std::nullopt;
}

QComboBox* StorageSection::volumePicker() const
{
    // Null while no volume is shown, as the picker itself is never hidden, only the block around
    // it.
    return m_volumeBlock->isHidden() ? nullptr : m_picker;
}

DetailRow* StorageSection::row(const QString& title) const
{
    // isVisibleTo() also checks the parents up to this section, so a row in a hidden block does
    // not count although its own flag is clear. It gives the right answer before the window is
    // shown, too.
    for (DetailRow* row : {m_capacity, m_used, m_available, m_folder})
        if (row->title() == title && row->isVisibleTo(this))
            return row;
    return nullptr;
}

// Defined here because the row pointers need the complete CategoryRow to delete it.
StorageSection::~StorageSection() = default;

std::vector<std::pair<QString, QString>> StorageSection::categoryRows() const
{
    std::vector<std::pair<QString, QString>> rows;
    if (m_result->isHidden())
        return rows;
    // Goes through the layout rather than the map, because only the layout has the order on
    // screen. Rows left from earlier folders are still in it but hidden, and are passed over.
    for (int i = 0; i < m_categoryList->count(); ++i) {
        QWidget* widget = m_categoryList->itemAt(i)->widget();
        for (const auto& [name, row] : m_categoryRows)
            if (row->widget == widget && !widget->isHidden())
                rows.emplace_back(name, row->bytes->text());
    }
    return rows;
}

QString StorageSection::partialScanText() const
{
    // The text counts only while both the result and its own line are shown; otherwise the answer
    // is an empty string.
    return m_result->isHidden() || m_partial->isHidden() ? QString() : m_partial->text();
}

QString StorageSection::folderNote() const
{
    return m_note->text();
}

void StorageSection::refreshVolume()
{
    if (m_model)
        showVolumes(m_model->volumes(), m_model->volume());
}

void StorageSection::showVolumes(const std::vector<Volume>& volumes, const std::optional<Volume>& volume)
{
    m_instrument->setReading(capacityReading(volume));
    m_noVolume->setVisible(!volume);
    m_volumeBlock->setVisible(volume.has_value());

    // Compares titles and addresses in order, and the entries are rebuilt only on a difference. A
    // mere change of free space therefore leaves the picker's list alone.
    bool same = int(volumes.size()) == m_picker->count();
    for (int i = 0; same && i < m_picker->count(); ++i)
        same = m_picker->itemText(i) == volumes[std::size_t(i)].title
            && m_picker->itemData(i).toUrl() == volumes[std::size_t(i)].url;
    // Clearing, filling and selecting move the current index; the blocker keeps the picker from
    // signalling this until the method returns.
    const QSignalBlocker quiet(m_picker);
    if (!same) {
        m_picker->clear();
        for (const Volume& entry : volumes)
            m_picker->addItem(entry.title, entry.url);
    }
    // Without a volume the strip and rows keep their old figures, unseen in the hidden block, and
    // get new ones before they matter again.
    if (volume) {
        // The shown volume: the picked one while it is mounted, else the first.
        m_picker->setCurrentIndex(m_picker->findData(volume->url));
        m_strip->setFraction(volume->capacity.fraction());
        m_capacity->setValue(Measures::bytes(volume->capacity.total));
        m_used->setValue(Measures::bytes(volume->capacity.used()));
        m_available->setValue(Measures::bytes(volume->capacity.free));
    }
    // The changes view is given a volume only when it differs from the one it has, so a repeated
    // signal does not set it again.
    if (m_changes->volume() != volume)
        m_changes->setVolume(volume);
}

void StorageSection::refreshFolder()
{
    if (m_model)
        showFolder(m_model->folder(), m_model->scanning(), m_model->storageNotice());
}

void StorageSection::showFolder(
    const std::optional<FolderSummary>& folder, bool scanning, const std::optional<QString>& notice)
{
    // Cancel and choose trade places: during a scan there is only cancelling, and otherwise only
    // choosing.
    m_progress->setVisible(scanning);
    m_cancel->setVisible(scanning);
    m_choose->setVisible(!scanning);

    m_result->setVisible(folder.has_value());
    // A notice from the model takes the place of the standing text, which returns once the notice
    // is gone.
    m_note->setText(notice.value_or(QStringLiteral("Read-only. Excludes hidden files and symbolic links.")));
    // The old rows can stay as they are, since the result around them is already hidden.
    if (!folder)
        return;

    const std::int64_t total = folder->total();
    m_folder->setTitle(folder->name);
    m_folder->setValue(QString::number(folder->files) + QStringLiteral(" files · ") + Measures::bytes(total));

    // Starts with every known row hidden; the loop below shows those the new folder has. The
    // others stay hidden for reuse by a later folder.
    for (auto& [name, row] : m_categoryRows)
        row->widget->hide();
    int position = 0;
    for (const auto& [name, bytes] : categories(*folder)) {
        // A name not seen before gets an empty pointer in the map here. As this is a reference,
        // the assignment below stores the new row under that name.
        std::unique_ptr<CategoryRow>& row = m_categoryRows[name];
        if (!row) {
            auto* widget = new QWidget;
            auto* line = SectionKit::row(8, widget);
            // A long name is cut to its column.
            auto* title = new FittedLabel(name, rowStyle);
            title->setFixedWidth(145);
            line->addWidget(title);
            auto* bar = new ShareBar;
            line->addWidget(bar, 1);
            auto* figure = new InkText(QString(), QString(), rowStyle);
            figure->setNumeric();
            // A slot of fixed width with the stretch in front sets the figures flush right, so the
            // bars end at the same x in each row.
            auto* figureSlot = new QWidget;
            figureSlot->setFixedWidth(96);
            auto* figureRow = SectionKit::row(0, figureSlot);
            figureRow->addStretch(1);
            figureRow->addWidget(figure);
            line->addWidget(figureSlot);
            widget->setObjectName(QStringLiteral("storage-category-") + name);
            row = std::make_unique<CategoryRow>(CategoryRow{widget, title, bar, figure});
        }
        row->bytes->setText(Measures::bytes(bytes));
        // The floor of 1 avoids dividing by zero when all the files are empty: 0 of 0 gives 0 / 1
        // = 0. A category of 300 in a total of 1200 gets 0.25.
        row->bar->setShare(double(bytes) / double(std::max<std::int64_t>(total, 1)));
        // Taking the row out and putting it back at the next position moves it into sorted order.
        // If A, B becomes B, A, then B goes to 0 and A to 1, with hidden rows pushed behind. For a
        // new row the removal does nothing.
        m_categoryList->removeWidget(row->widget);
        m_categoryList->insertWidget(position++, row->widget);
        row->widget->show();
    }

    // Set anew for each folder, so the warning of an earlier partial scan goes away after a
    // complete one.
    const std::optional<QString> partial = partialScan(*folder);
    m_partial->setText(partial.value_or(QString()));
    m_partial->setVisible(partial.has_value());
}

} // namespace vesk
