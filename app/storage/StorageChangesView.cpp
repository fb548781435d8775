/*
 * Builds the panel for one disk and fills it from the stored readings. The constructor lays out
 * the fixed widgets once; after that refresh() decides what they show, run by the history
 * controller's signals and by setVolume and setPeriod. It asks the disk's series for a baseline
 * and a newest reading and passes that pair to refreshFolders(), which matches the rows to the
 * watched folders and works out what they leave unexplained. The measure, watch and forget buttons
 * only call the controller; their effect comes back through its signals. Controller and clock are
 * held by reference and must outlive the view.
 */
#include "app/storage/StorageChangesView.h"

#include "shared/TileDates.h"
#include "app/storage/StorageHistoryController.h"
#include "platform/clock/Clock.h"
#include "shared/Measures.h"
#include "shared/design/BareLayouts.h"
#include "shared/design/ControlButton.h"
#include "shared/design/DetailRow.h"
#include "shared/design/Divider.h"
#include "shared/design/Finish.h"
#include "shared/design/FittedLabel.h"
#include "shared/design/FittedText.h"
#include "shared/design/InkText.h"
#include "shared/design/Panel.h"
#include "shared/design/ProgressRing.h"
#include "shared/design/SectionLabel.h"
#include "shared/design/SegmentedControl.h"
#include "shared/design/SymbolButton.h"
#include "shared/design/ViewEnvironment.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vesk {

namespace {

const TextStyle callout{12};
const TextStyle calloutMedium{12, QFont::Medium};
const TextStyle caption{10};
const TextStyle headline{13, QFont::DemiBold};

// Text that wraps to the width it is given, in the window's primary or secondary ink.
FittedLabel* wrapped(const QString& name, TextStyle style, bool secondary, QWidget* parent)
{
    auto* label = new FittedLabel(
        QString(), style, secondary ? FittedLabel::Ink::secondary : FittedLabel::Ink::primary, 6, parent);
    label->setObjectName(name);
    // Height-for-width tells Qt's layouts to ask for the height that goes with the width they
    // give, so a text that wraps to more lines gets more room.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    label->setSizePolicy(policy);
    return label;
}

// The period picker's look.
const SegmentedControl::Style periodStyle{calloutMedium, 25, 20, 3, 3, 7, 5};

QString dateText(Date date, const CalendarContext& calendar)
{
    return TileDates::format(date, "yMMMdjmm", calendar);
}

} // namespace

// The widgets of one folder's line. `widget` is the parent of the other three, so deleting it
// deletes them too. The struct itself is a plain allocation owned by m_folderRows and has to be
// deleted separately.
struct StorageChangesView::FolderRow {
    QWidget* widget;
    InkText* name;
    InkText* change;
    SymbolButton* forget;
};

// Both faces of the panel, the no-history text and the block of readings, are built here whatever
// the volume; refresh() shows one and hides the other, so a later setVolume needs no rebuilding.
StorageChangesView::StorageChangesView(StorageHistoryController& history, std::optional<Volume> volume,
    platform::clock::Clock& clock, CalendarContext calendar, QWidget* parent)
    : QWidget(parent), m_history(history), m_clock(clock), m_calendar(std::move(calendar)), m_volume(std::move(volume))
{
    setObjectName(QStringLiteral("storage-changes"));
    // Made without a parent because it is handed to the Panel, which is created last, once the
    // content is complete.
    m_content = new QWidget;
    auto* stack = new QVBoxLayout(m_content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);

    auto* header = bareRow(8);
    header->addWidget(new SectionLabel(QStringLiteral("What changed on this disk?")));
    header->addStretch(1);
    m_progress = new ProgressRing(QStringLiteral("Measuring"), m_content);
    m_progress->setObjectName(QStringLiteral("storage-progress"));
    header->addWidget(m_progress);
    m_measure = new ControlButton(QStringLiteral("Measure now"));
    m_measure->setObjectName(QStringLiteral("storage-measure"));
    connect(m_measure, &QAbstractButton::clicked, this, [this] { m_history.measure(); });
    header->addWidget(m_measure);
    stack->addLayout(header);

    m_noHistory = wrapped(QStringLiteral("storage-no-history"), callout, false, m_content);
    m_noHistory->setText(QStringLiteral("This disk can’t be told apart from others, so its history isn’t kept."));
    stack->addWidget(m_noHistory);

    m_block = new QWidget(m_content);
    auto* block = new QVBoxLayout(m_block);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(12);

    QStringList periodNames;
    // The segments are added in the order of allDiskPeriods, so a segment's index is also its
    // period's index. The `chosen` handler and refresh() both rely on that.
    for (const DiskPeriod period : allDiskPeriods)
        periodNames << rawText(period);
    m_periods = new SegmentedControl(periodNames, periodStyle, m_block);
    m_periods->setObjectName(QStringLiteral("storage-periods"));
    m_periods->setAccessibleName(QStringLiteral("Compare readings"));
    // The object name comes from the visible label in lower case with dashes: "7 days" gives
    // "storage-period-7-days". Renaming a period therefore changes the name its segment is found
    // by.
    for (int i = 0; i < m_periods->count(); ++i)
        m_periods->segment(i)->setObjectName(
            QStringLiteral("storage-period-") + periodNames[i].toLower().replace(u' ', u'-'));
    connect(m_periods, &SegmentedControl::chosen, this,
        [this](int index) { setPeriod(allDiskPeriods.at(std::size_t(index))); });
    block->addWidget(m_periods, 0, Qt::AlignLeft);

    m_available = new DetailRow(QStringLiteral("Available space"), QString(), m_block);
    m_available->setObjectName(QStringLiteral("storage-available"));
    block->addWidget(m_available);
    m_dates = new InkText(QString(), QString(), caption, InkText::Ink::secondary, m_block);
    m_dates->setObjectName(QStringLiteral("storage-dates"));
    block->addWidget(m_dates);
    m_firstReading = wrapped(QStringLiteral("storage-first-reading"), callout, false, m_block);
    block->addWidget(m_firstReading);
    block->addWidget(new Divider(m_block));

    auto* foldersHeader = bareRow(8);
    foldersHeader->addWidget(new InkText(QString(), QStringLiteral("Watched folders"), headline));
    foldersHeader->addStretch(1);
    m_watch = new ControlButton(QStringLiteral("Watch folder…"));
    m_watch->setObjectName(QStringLiteral("storage-watch"));
    // Reads m_volume at the time of the click, not of construction, so the dialog opens for the
    // disk shown now.
    connect(m_watch, &QAbstractButton::clicked, this, [this] {
        if (m_volume)
            m_history.choose(*m_volume);
    });
    foldersHeader->addWidget(m_watch);
    block->addLayout(foldersHeader);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(4);
    block->addLayout(m_rows);

    m_unattributed = new DetailRow(QStringLiteral("Unattributed change in used space"), QString(), m_block);
    m_unattributed->setObjectName(QStringLiteral("storage-unattributed"));
    block->addWidget(m_unattributed);
    auto* note = wrapped(QStringLiteral("storage-note"), caption, true, m_block);
    note->setText(QStringLiteral("Hourly while Tallowmere runs. Folder totals count allocated space for visible local "
                                 "files. The remaining change can include other folders, file-system snapshots and "
                                 "shared blocks."));
    block->addWidget(note);
    stack->addWidget(m_block);

    m_message = wrapped(QStringLiteral("storage-message"), caption, true, m_content);
    stack->addWidget(m_message);

    m_panel = new Panel(m_content, false, 23, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_panel);

    // All three signals lead to the same full refresh. It reads everything anew from the
    // controller, so it doesn't matter which signal comes first or how many arrive for one change.
    connect(&m_history, &StorageHistoryController::measuringChanged, this, &StorageChangesView::refresh);
    connect(&m_history, &StorageHistoryController::messageChanged, this, &StorageChangesView::refresh);
    connect(&m_history, &StorageHistoryController::journalChanged, this, &StorageChangesView::refresh);
    refresh();
}

// Frees the row structs only. Their widgets are children of m_block and go with the widget tree
// when the QWidget base is destroyed.
StorageChangesView::~StorageChangesView()
{
    for (auto& [id, folderRow] : m_folderRows)
        delete folderRow;
}

// Zero is handled first so that it carries no sign; otherwise the sign is written here and the
// size is formatted from the magnitude. For −1500 that is the minus character followed by the text
// for 1500 bytes.
QString StorageChangesView::change(std::int64_t difference)
{
    if (difference == 0)
        return QStringLiteral("No change");
    if (difference > 0)
        return u'+' + Measures::bytes(difference);
    // The smallest 64-bit value has no positive counterpart, and negating it would overflow. It is
    // shown as the largest value instead, one byte short of the true magnitude.
    const std::int64_t magnitude =
        difference == std::numeric_limits<std::int64_t>::min() ? std::numeric_limits<std::int64_t>::max() : -difference;
    return QChar(0x2212) + Measures::bytes(magnitude);
}

void StorageChangesView::setVolume(std::optional<Volume> volume)
{
    if (volume == m_volume)
        return;
    m_volume = std::move(volume);
    refresh();
}

// Also the entry for callers other than the picker: refresh() moves the selected segment to
// m_period. Should that ever report the same period back, the comparison ends the round trip here.
void StorageChangesView::setPeriod(DiskPeriod period)
{
    if (period == m_period)
        return;
    m_period = period;
    refresh();
}

QString StorageChangesView::comparisonText() const
{
    // isVisibleTo(this) asks whether the widget would show if this view were shown. isVisible()
    // would be false for everything while the view is not on screen, and the text would come back
    // empty.
    if (!m_block->isVisibleTo(this))
        return {};
    if (m_dates->isVisibleTo(this))
        return m_dates->text();
    return m_firstReading->text();
}

// Reads the labels themselves, so the result is what the last refresh put on screen, waiting texts
// included. The key is the displayed name: of two folders with the same name, the one later in id
// order is kept.
std::map<QString, QString> StorageChangesView::folderChanges() const
{
    std::map<QString, QString> out;
    for (const auto& [id, folderRow] : m_folderRows)
        out[folderRow->name->text()] = folderRow->change->text();
    return out;
}

// Brings every changeable widget in line with the controller, the volume and the period. It keeps
// nothing from the previous run, so each branch must set the visibility and text it depends on.
void StorageChangesView::refresh()
{
    const bool measuring = m_history.measuring();
    const std::optional<QString> id = m_volume ? m_volume->historyID : std::nullopt;
    m_progress->setVisible(measuring);
    // A disk without an identifier has no history to add a reading to.
    m_measure->setEnabled(!measuring && id.has_value());
    const auto message = m_history.message();
    m_message->setText(message.value_or(QString()));
    m_message->setVisible(message.has_value());

    m_noHistory->setVisible(!id);
    m_block->setVisible(id.has_value());
    // Without an id the folder list comes out empty, so this call removes the rows left from the
    // previous disk and hides the unattributed line.
    if (!id) {
        refreshFolders(std::nullopt);
        return;
    }
    // allDiskPeriods holds each value of DiskPeriod, so the search finds m_period and the distance
    // is a valid index from 0 to 2.
    m_periods->setSelected(
        int(std::find(allDiskPeriods.begin(), allDiskPeriods.end(), m_period) - allDiskPeriods.begin()));
    // The controller ignores choose() while it measures; disabling the button shows that
    // beforehand.
    m_watch->setEnabled(!measuring);

    // A copy of the series. The pair taken from it holds copies of its readings as well, so
    // neither depends on the journal staying as it is.
    const VolumeChanges changes = m_history.history(*id);
    const auto pair = changes.comparison(m_period, m_clock.now(), m_calendar);
    m_available->setVisible(pair.has_value());
    m_dates->setVisible(pair.has_value());
    m_firstReading->setVisible(!pair);
    if (pair) {
        // Newest minus baseline, so a loss of space is negative: 100 GB free at first and 80 GB
        // now gives −20 GB.
        m_available->setValue(change(pair->second.free - pair->first.free));
        m_dates->setText(
            dateText(pair->first.date, m_calendar) + QStringLiteral(" → ") + dateText(pair->second.date, m_calendar));
    } else if (!changes.observations.empty()) {
        // Reached with one reading, but also with several when none but the newest falls into the
        // period, as with "Today" after the first reading of the day. The date shown is that of
        // the newest.
        m_firstReading->setText(QStringLiteral("Reading saved ")
            + dateText(changes.observations.back().date, m_calendar)
            + QStringLiteral(". A second reading in this period will show the change."));
    } else {
        m_firstReading->setText(QStringLiteral("Take a first reading to start this disk’s local history."));
    }
    refreshFolders(pair);
}

// Works in three steps: drop the rows whose folder is gone, create or update a row for each
// folder, then derive the remainder. `pair` is empty when there is nothing to compare; the rows
// are still listed then, with a waiting text.
void StorageChangesView::refreshFolders(const std::optional<VolumeChanges::Pair>& pair)
{
    const bool measuring = m_history.measuring();
    const std::vector<WatchedDiskFolder> folders =
        m_volume && m_volume->historyID ? m_history.folders(*m_volume->historyID) : std::vector<WatchedDiskFolder>{};

    // Rows of folders no longer watched go; the others are kept and updated in journal order.
    for (auto it = m_folderRows.begin(); it != m_folderRows.end();) {
        const bool listed =
            std::any_of(folders.begin(), folders.end(), [&](const auto& f) { return f.id == it->first; });
        if (listed) {
            ++it;
            continue;
        }
        delete it->second->widget;
        delete it->second;
        it = m_folderRows.erase(it);
    }
    bool allComparable = pair.has_value();
    double growth = 0;
    int index = 0;
    for (const auto& folder : folders) {
        // operator[] adds a null entry for a folder not seen before, and the reference lets the
        // block below fill it in place. An existing row skips that block and is only updated.
        FolderRow*& folderRow = m_folderRows[folder.id];
        if (!folderRow) {
            auto* widget = new QWidget(m_block);
            auto* line = bareRow(8, widget);
            auto* name = new InkText(QStringLiteral("folder"), QString(), callout, InkText::Ink::primary, widget);
            line->addWidget(name);
            line->addStretch(1);
            auto* delta = new InkText(QString(), QString(), callout, InkText::Ink::primary, widget);
            delta->setNumeric();
            line->addWidget(delta);
            auto* forget = new SymbolButton(QStringLiteral("xmark.circle"), QString(), QSizeF(28, 28), 13, widget);
            forget->setObjectName(QStringLiteral("storage-forget"));
            forget->setToolTip(QStringLiteral("Forget folder and its history"));
            // The handler outlives this loop, so it keeps a copy of the id and not a reference to
            // the loop's folder.
            const QUuid id = folder.id;
            connect(forget, &QAbstractButton::clicked, this, [this, id] {
                for (const auto& f : m_history.journal().folders)
                    if (f.id == id)
                        return m_history.forget(f);
            });
            line->addWidget(forget);
            folderRow = new FolderRow{widget, name, delta, forget};
        }
        // m_folderRows is sorted by id, the screen by journal order. Taking each row out and
        // putting it back at the next index gives the journal's order whatever it was before.
        m_rows->removeWidget(folderRow->widget);
        m_rows->insertWidget(index++, folderRow->widget);
        folderRow->name->setText(folder.name);
        folderRow->forget->setAccessibleName(QStringLiteral("Forget ") + folder.name);
        folderRow->forget->setEnabled(!measuring);

        // Stays empty unless both readings hold a size for the folder. A folder added after the
        // baseline, or not measured completely for one of the two, has no difference, and that is
        // not the same as a difference of zero.
        std::optional<std::int64_t> difference;
        if (pair) {
            const auto start = pair->first.folderBytes.find(folder.id);
            const auto end = pair->second.folderBytes.find(folder.id);
            if (start != pair->first.folderBytes.end() && end != pair->second.folderBytes.end()) {
                std::int64_t d = 0;
                // If the subtraction overflows, the difference is pinned to the end of the range
                // on the side it would have gone.
                if (__builtin_sub_overflow(end->second, start->second, &d))
                    d = end->second > start->second ? std::numeric_limits<std::int64_t>::max()
                                                    : std::numeric_limits<std::int64_t>::min();
                difference = d;
                // Summed as double and from the sizes themselves, not from the pinned `d`, so many
                // folders can't overflow the total.
                growth += double(end->second) - double(start->second);
            }
        }
        // One folder without a difference is enough to hide the remainder: its growth is unknown
        // and would otherwise be shown as unattributed.
        allComparable = allComparable && difference.has_value();
        if (difference) {
            // The object name changes with the state, so a lookup by name tells measured rows from
            // waiting ones.
            folderRow->change->setObjectName(QStringLiteral("storage-folder-delta"));
            folderRow->change->setText(change(*difference));
            // Rows are reused, so the colour set by the waiting branch has to be cleared here.
            folderRow->change->setColor(std::nullopt);
        } else {
            folderRow->change->setObjectName(QStringLiteral("storage-folder-awaiting"));
            folderRow->change->setText(QStringLiteral("Awaiting comparable readings"));
            folderRow->change->setColor(Finish::secondary(ViewEnvironment::of(this).scheme));
        }
    }

    std::optional<std::int64_t> unattributed;
    // True only when there is a pair, which makes the dereferences below valid. With no watched
    // folder it is true as well, and the whole change in used space is unattributed.
    if (allComparable) {
        // Baseline free minus newest free is the growth of used space; what the folders grew by is
        // taken off. If free space falls from 100 to 70 GB while the folders grow by 20 GB, 10 GB
        // remain.
        const double value =
            std::round(double(pair->first.free) - double(pair->second.free) - growth); // halves away from zero
        // Converting a double outside the 64-bit range is undefined. Both limits, −2^63 included
        // and 2^63 excluded, are exact as doubles; a value beyond them leaves the line hidden.
        if (value >= -9223372036854775808.0 && value < 9223372036854775808.0)
            unattributed = std::int64_t(value);
    }
    m_unattributed->setVisible(unattributed.has_value());
    if (unattributed)
        m_unattributed->setValue(change(*unattributed));
}

int StorageChangesView::heightForWidth(int width) const
{
    // Asks the panel's layout, since the outer layout adds no margins of its own and the panel
    // fills the view.
    return m_panel->layout()->totalHeightForWidth(width);
}

QSize StorageChangesView::sizeHint() const
{
    return {560, heightForWidth(560)};
}

void StorageChangesView::resizeEvent(QResizeEvent* event)
{
    // The panel keeps its content at the leading edge; the rows span the whole width.
    const int inset = 2 * int(std::lround(static_cast<Panel*>(m_panel)->padding()));
    // Sets the content to the view's width less the padding on both sides, the padding being
    // rounded first so the inset is a whole number of pixels. The lower bound of 0 covers a view
    // narrower than its padding.
    m_content->setFixedWidth(std::max(0, width() - inset));
    QWidget::resizeEvent(event);
}

} // namespace vesk
