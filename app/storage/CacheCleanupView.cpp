/*
 * Builds the cleanup section once, in the constructor, and from then on redraws it from the
 * controller's state. A click calls the controller, directly or after a confirmation, and the
 * controller's signals lead back to refresh(), which reads its state afresh. The ticks in
 * m_selected belong to the view: setSelected() hands a changed set to the list model and to the
 * button texts, and a new candidate list clears it. Showing the section can itself start a scan,
 * because the candidates are not kept between runs.
 */
#include "app/storage/CacheCleanupView.h"

#include "app/storage/CacheCandidateList.h"
#include "app/storage/CacheCleanup.h"
#include "shared/Measures.h"
#include "shared/design/BareLayouts.h"
#include "shared/design/ControlButton.h"
#include "shared/design/Divider.h"
#include "shared/design/FittedLabel.h"
#include "shared/design/InkText.h"
#include "shared/design/Panel.h"
#include "shared/design/ProgressRing.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <cmath>

namespace vesk {

namespace {

const TextStyle body{13};
const TextStyle caption{10};
const TextStyle headline{13, QFont::DemiBold};
const TextStyle subheadline{11, QFont::DemiBold};

// The height-for-width flag makes the layouts ask the label how tall it is at the width it gets,
// so a text that wraps onto more lines gets the room for them.
FittedLabel* wrapped(const QString& name, const QString& text, TextStyle style, QWidget* parent)
{
    auto* label = new FittedLabel(text, style, FittedLabel::Ink::secondary, 8, parent);
    label->setObjectName(name);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    label->setSizePolicy(policy);
    return label;
}

// The control is made without a parent and gets one through the row: at once if the row's layout
// already sits on a widget, otherwise when that layout is added to one that does.
ControlButton* button(const QString& name, const QString& text, QBoxLayout* row)
{
    auto* control = new ControlButton(text);
    control->setObjectName(name);
    row->addWidget(control);
    return control;
}

} // namespace

// The view keeps a reference to `cleanup`, which must therefore outlive it. The widgets are made
// before the signals are connected, since refresh() uses nearly all of them without a null check.
CacheCleanupView::CacheCleanupView(CacheCleanup& cleanup, QWidget* parent) : QWidget(parent), m_cleanup(cleanup)
{
    setObjectName(QStringLiteral("cache-cleanup"));
    // It has no parent yet; the Panel made at the end takes it as its content.
    m_content = new QWidget;
    auto* stack = new QVBoxLayout(m_content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);

    stack->addWidget(new InkText(QString(), QStringLiteral("Browser & App Cache"), headline));
    stack->addWidget(wrapped(QStringLiteral("cache-intro"),
        QStringLiteral("Choose one app’s cache folder, then review the files. The scan lists up to 200 of the "
                       "largest eligible files. Empty the Trash separately when you want to reclaim the space."),
        body, m_content));

    // The buttons share one widget so that refresh() can disable them together while a task runs.
    m_folderRow = new QWidget(m_content);
    auto* folders = bareRow(8, m_folderRow);
    m_browserCache = button(QStringLiteral("cache-browser"), QStringLiteral("Browser Cache…"), folders);
    connect(m_browserCache, &QAbstractButton::clicked, this, [this] { m_cleanup.chooseFolder(true); });
    m_appCache = button(QStringLiteral("cache-choose"), QStringLiteral("Choose App Cache…"), folders);
    connect(m_appCache, &QAbstractButton::clicked, this, [this] { m_cleanup.chooseFolder(false); });
    m_scan = button(QStringLiteral("cache-scan"), QStringLiteral("Scan Cache"), folders);
    // No completion is passed, so the view learns the outcome through the controller's signals
    // alone.
    connect(m_scan, &QAbstractButton::clicked, this, [this] { m_cleanup.scan(); });
    m_forget = button(QStringLiteral("cache-forget"), QStringLiteral("Forget Folder"), folders);
    connect(m_forget, &QAbstractButton::clicked, this, [this] { m_cleanup.forgetFolder(); });
    folders->addStretch(1);
    m_progress = new ProgressRing(QStringLiteral("Working"), m_folderRow);
    m_progress->setObjectName(QStringLiteral("cache-progress"));
    folders->addWidget(m_progress);
    stack->addWidget(m_folderRow);

    m_summary = new InkText(QString(), QString(), subheadline, InkText::Ink::primary, m_content);
    m_summary->setObjectName(QStringLiteral("cache-summary"));
    stack->addWidget(m_summary);
    m_notice = wrapped(QStringLiteral("cache-notice"), QString(), body, m_content);
    stack->addWidget(m_notice);

    m_block = new QWidget(m_content);
    m_block->setObjectName(QStringLiteral("cache-candidates"));
    auto* block = new QVBoxLayout(m_block);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(12);
    auto* selection = new QHBoxLayout;
    selection->setSpacing(8);
    m_selectAll = button(QStringLiteral("cache-select-all"), QStringLiteral("Select All"), selection);
    // Takes the urls of the candidates as they are at the click; when all are ticked already,
    // setSelected() finds no difference and does nothing.
    connect(m_selectAll, &QAbstractButton::clicked, this, [this] {
        std::set<QByteArray> all;
        for (const CacheFile& file : m_cleanup.candidates())
            all.insert(file.url);
        setSelected(std::move(all));
    });
    m_clearSelection = button(QStringLiteral("cache-clear-selection"), QStringLiteral("Clear Selection"), selection);
    connect(m_clearSelection, &QAbstractButton::clicked, this, [this] { setSelected({}); });
    selection->addStretch(1);
    // The text stays empty here because refresh() writes it with the current count.
    m_move = button(QStringLiteral("cache-move"), QString(), selection);
    connect(m_move, &QAbstractButton::clicked, this, &CacheCleanupView::confirmTrash);
    block->addLayout(selection);
    // The model must exist before the first refreshCandidates() below, which fills it.
    m_model = new CacheCandidateModel(this);
    m_list = new CacheCandidateView(*m_model, m_block);
    m_list->setObjectName(QStringLiteral("cache-list"));
    // The list reports only which row was toggled. The new state is worked out from m_selected, so
    // the set here decides and the list merely shows it.
    connect(m_list, &CacheCandidateView::toggled, this,
        [this](const QByteArray& url) { setTicked(url, !m_selected.count(url)); });
    block->addWidget(m_list);
    stack->addWidget(m_block);

    stack->addWidget(wrapped(QStringLiteral("cache-browser-note"),
        QStringLiteral("Firefox keeps its cache in ~/.cache/mozilla and Chromium in ~/.cache/chromium; Flatpak "
                       "browsers keep theirs under ~/.var/app. A browser’s own settings can also clear its cache."),
        caption, m_content));
    stack->addWidget(new Divider(m_content));
    stack->addWidget(new InkText(QString(), QStringLiteral("Trash"), headline));

    m_trashRow = new QWidget(m_content);
    auto* trash = bareRow(8, m_trashRow);
    m_openTrash = button(QStringLiteral("cache-open-trash"), QStringLiteral("Open Trash"), trash);
    connect(m_openTrash, &QAbstractButton::clicked, this, [this] { m_cleanup.openTrash(); });
    m_emptyTrash = button(QStringLiteral("cache-empty-trash"), QStringLiteral("Empty Trash"), trash);
    connect(m_emptyTrash, &QAbstractButton::clicked, this, [this] { m_cleanup.emptyTrash(); });
    m_disableOneClick = button(QStringLiteral("cache-disable-one-click"), QStringLiteral("Disable One-Click"), trash);
    connect(m_disableOneClick, &QAbstractButton::clicked, this, [this] { m_cleanup.disableEmptyTrash(); });
    m_enableOneClick =
        button(QStringLiteral("cache-enable-one-click"), QStringLiteral("Enable One-Click Empty Trash"), trash);
    connect(m_enableOneClick, &QAbstractButton::clicked, this, &CacheCleanupView::confirmOneClick);
    trash->addStretch(1);
    stack->addWidget(m_trashRow);

    // The outer layout has no margins, so the view is exactly as large as its panel;
    // heightForWidth() relies on this when it asks the panel's layout alone.
    m_panel = new Panel(m_content, false, 23, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_panel);

    // Each of these signals redraws everything, so the order in which the controller sends them
    // does not matter.
    connect(&m_cleanup, &CacheCleanup::statusChanged, this, &CacheCleanupView::refresh);
    connect(&m_cleanup, &CacheCleanup::busyChanged, this, &CacheCleanupView::refresh);
    connect(&m_cleanup, &CacheCleanup::noticeChanged, this, &CacheCleanupView::refresh);
    connect(&m_cleanup, &CacheCleanup::emptyTrashEnabledChanged, this, &CacheCleanupView::refresh);
    connect(&m_cleanup, &CacheCleanup::remembersFolderChanged, this, &CacheCleanupView::refresh);
    connect(&m_cleanup, &CacheCleanup::candidatesChanged, this, [this] {
        // New candidates: the ticks belonged to the old list.
        m_selected.clear();
        // The ticks must be cleared before this, because it passes m_selected on to the model, and
        // refresh() then shows its size on the move button.
        refreshCandidates();
        refresh();
    });
    // Signals tell only of later changes, so what the controller already holds, such as the status
    // of an earlier scan, is drawn here once.
    refreshCandidates();
    refresh();
}

// Open confirmations are children of the view and are destroyed with it.
CacheCleanupView::~CacheCleanupView() = default;

// Works on a copy so that setSelected() can compare old and new. Ticking a url that is not among
// the candidates, or unticking one that is not ticked, leaves the copy equal and changes nothing.
void CacheCleanupView::setTicked(const QByteArray& url, bool ticked)
{
    std::set<QByteArray> selected = m_selected;
    if (ticked) {
        for (const CacheFile& file : m_cleanup.candidates())
            if (file.url == url)
                selected.insert(url);
    } else {
        selected.erase(url);
    }
    setSelected(std::move(selected));
}

// Changes of the ticks between two candidate lists go through here, which keeps the set, the rows
// and the move button in step. An equal set returns early and saves the redraw.
void CacheCleanupView::setSelected(std::set<QByteArray> selected)
{
    if (selected == m_selected)
        return;
    m_selected = std::move(selected);
    m_model->setSelected(m_selected);
    refresh();
}

// The ticks follow the files, so the rows show m_selected whatever the model did with its earlier
// ticks.
void CacheCleanupView::refreshCandidates()
{
    m_model->setFiles(m_cleanup.candidates());
    m_model->setSelected(m_selected);
}

// Only reads from the controller and changes nothing there, so it can run at any time and as often
// as signals arrive without setting off another one.
void CacheCleanupView::refresh()
{
    const bool busy = m_cleanup.busy();
    const auto& status = m_cleanup.status();
    // A failed scan leaves the folder remembered: it can be scanned again or forgotten.
    const bool remembered = m_cleanup.remembersFolder();
    // Disabling the row disables its buttons too, yet Qt remembers a button disabled on its own:
    // without a remembered folder, Scan Cache stays disabled when the row is enabled again.
    m_folderRow->setEnabled(!busy);
    m_scan->setEnabled(remembered);
    m_forget->setVisible(remembered);
    m_progress->setVisible(busy);

    // This asks whether the numbers are present, not whether they are above zero: a scan that
    // counted 0 files still gets its summary, while a status without counts hides it.
    const bool counted = status && status->bytes && status->files;
    m_summary->setVisible(counted);
    if (counted)
        m_summary->setText(status->folder + QStringLiteral(" · ") + QString::number(*status->files)
            + QStringLiteral(" files · ") + Measures::bytes(*status->bytes));
    const auto& notice = m_cleanup.notice();
    m_notice->setVisible(notice.has_value());
    // An absent notice also empties the label, so no old message stays behind in the hidden
    // widget.
    m_notice->setText(notice.value_or(QString()));

    m_block->setVisible(!m_cleanup.candidates().empty());
    // With three ticks the button reads "Move 3 to Trash"; with none it reads "Move 0 to Trash"
    // and is disabled.
    const int count = int(m_selected.size());
    m_clearSelection->setEnabled(count > 0);
    m_move->setText(QStringLiteral("Move %1 to Trash").arg(count));
    m_move->setEnabled(count > 0);

    const bool oneClick = m_cleanup.emptyTrashEnabled();
    m_trashRow->setEnabled(!busy);
    // Either Empty Trash and Disable One-Click are visible or the button that enables them, so
    // emptying cannot be clicked here before the setting is on.
    m_emptyTrash->setVisible(oneClick);
    m_disableOneClick->setVisible(oneClick);
    m_enableOneClick->setVisible(!oneClick);
    // Rows that appear or vanish change the preferred height, and the layout around the view asks
    // for it again only when told.
    updateGeometry();
}

// The pointer to the box becomes null when the box is deleted on closing, so a second request is
// ignored for as long as the first is open.
void CacheCleanupView::confirmTrash()
{
    if (m_confirmsTrash)
        return;
    auto* box = new QMessageBox(this);
    box->setObjectName(QStringLiteral("cache-confirm-trash"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    box->setText(QStringLiteral("Move %1 cache files to the Trash?").arg(m_selected.size()));
    QPushButton* move = box->addButton(QStringLiteral("Move to Trash"), QMessageBox::DestructiveRole);
    box->addButton(QMessageBox::Cancel);
    // Enter presses the default button and Escape the Cancel button, so neither key moves files by
    // accident.
    box->setDefaultButton(QMessageBox::Cancel);
    connect(move, &QAbstractButton::clicked, this, [this] {
        // What is ticked now is moved; later ticks change nothing.
        m_cleanup.trash(m_selected);
    });
    m_confirmsTrash = box;
    box->setWindowModality(Qt::WindowModal);
    // Returns at once instead of waiting for the answer, which arrives through the connection
    // above; Cancel has no connection and just closes the box.
    box->open();
}

// Asks once, when the setting is switched on; afterwards the Empty Trash button calls the
// controller without a question. The box is kept to one at a time in the same way as in
// confirmTrash().
void CacheCleanupView::confirmOneClick()
{
    if (m_confirmsOneClick)
        return;
    auto* box = new QMessageBox(this);
    box->setObjectName(QStringLiteral("cache-confirm-one-click"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    box->setText(QStringLiteral("Enable one-click Empty Trash?"));
    box->setInformativeText(QStringLiteral(
        "Empty Trash permanently deletes everything in the Trash. Once enabled, one click runs the command."));
    QPushButton* allow = box->addButton(QStringLiteral("Allow"), QMessageBox::DestructiveRole);
    box->addButton(QMessageBox::Cancel);
    box->setDefaultButton(QMessageBox::Cancel);
    // The buttons do not change here but when the controller reports that the setting changed.
    connect(allow, &QAbstractButton::clicked, this, [this] { m_cleanup.enableEmptyTrash(); });
    m_confirmsOneClick = box;
    box->setWindowModality(Qt::WindowModal);
    box->open();
}

void CacheCleanupView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous event comes from the window system, as when a minimized window is restored,
    // and must not start a scan.
    if (event->spontaneous())
        return;
    // The candidates live only in memory: a remembered folder is scanned again when first shown.
    const auto& status = m_cleanup.status();
    // A folder whose scan found nothing leaves the candidates empty too, so it is scanned again
    // each time the section is shown. During another task scan() refuses and changes nothing.
    if (status && !status->needsFolder && m_cleanup.candidates().empty())
        m_cleanup.scan();
}

int CacheCleanupView::heightForWidth(int width) const
{
    return m_panel->layout()->totalHeightForWidth(width);
}

// The height is the one that belongs to the suggested width, so the hint agrees with
// heightForWidth().
QSize CacheCleanupView::sizeHint() const
{
    return {560, heightForWidth(560)};
}

void CacheCleanupView::resizeEvent(QResizeEvent* event)
{
    // The panel keeps its content at the leading edge; the rows span the whole width.
    const int inset = 2 * int(std::lround(static_cast<Panel*>(m_panel)->padding()));
    // The padding is taken off on both sides: at a padding of 16 and a width of 560 the content
    // gets 528. A view narrower than its padding gives 0, since a widget cannot have a negative
    // width.
    m_content->setFixedWidth(std::max(0, width() - inset));
    QWidget::resizeEvent(event);
}

} // namespace vesk
