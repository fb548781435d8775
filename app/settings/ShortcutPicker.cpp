/*
 * Shows the installed applications as a searchable list and reports a pick through a signal.
 * Showing the dialog starts load, which gathers the apps and their folded names on the executor
 * and hands both to setInstalled. From there refilter turns the typed text into m_matches, and
 * placeRows gives widgets to the matches near the view. m_matches points into m_installed, so
 * whoever replaces that list must run refilter before the matches are read again.
 */
#include "app/settings/ShortcutPicker.h"

#include "app/settings/DeskShortcuts.h"
#include "app/settings/SettingsPalette.h"
#include "platform/executor/Executor.h"
#include "shared/design/ControlButton.h"
#include "shared/design/Fonts.h"
#include "shared/design/Symbols.h"
#include "shared/design/ViewEnvironment.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace vesk {

namespace {

constexpr int padding = 8;
constexpr double symbolPoints = 13;

} // namespace

ShortcutPickRow::ShortcutPickRow(const AppShortcut& app, bool existing, QWidget* parent)
    : QAbstractButton(parent), m_app(app), m_shown(app.shownName())
{
    setObjectName(QStringLiteral("shortcut-pick-") + app.id);
    setAccessibleName(m_shown);
    // The disabled state is the row's only record that the layout already has the app: symbol()
    // and paintEvent read it, and a disabled button sends no clicked.
    setEnabled(!existing);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(ShortcutPicker::rowHeight);
}

QString ShortcutPickRow::symbol() const
{
    return isEnabled() ? QStringLiteral("plus") : QStringLiteral("checkmark");
}

void ShortcutPickRow::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = ViewEnvironment::of(this).scheme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Set before anything is drawn, so the name and the symbol fade together.
    if (!isEnabled())
        painter.setOpacity(0.43);
    else if (isDown())
        painter.setOpacity(0.72);
    const double side = Symbols::side(symbolPoints);
    const QRectF symbolBox(width() - padding - side, (height() - side) / 2, side, side);
    painter.setFont(Fonts::font(13));
    painter.setPen(Finish::text(scheme));
    // The name ends 6 short of the symbol. In a row 330 wide with a symbol side of 16, the symbol
    // starts at 306 and the name gets 306 - 8 - 6 = 292 before it is elided.
    const QRectF textBox(padding, 0, symbolBox.left() - padding - 6, height());
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
        painter.fontMetrics().elidedText(m_shown, Qt::ElideRight, int(textBox.width())));
    Symbols::draw(painter, symbol(), symbolBox, Finish::secondary(scheme));
}

// m_empty is made as a child of m_list, so m_list must stay declared before it in the class.
ShortcutPicker::ShortcutPicker(std::set<QString> existing, const platform::workspace::Workspace& workspace,
    platform::executor::Executor& executor, QWidget* parent)
    : QDialog(parent),
      m_workspace(workspace),
      m_executor(executor),
      m_existing(std::move(existing)),
      m_title(new QLabel(QStringLiteral("Add an application"))),
      m_done(new ControlButton(QStringLiteral("Done"))),
      m_search(new QLineEdit),
      m_scroll(new QScrollArea),
      m_list(new QWidget),
      m_empty(new QLabel(QStringLiteral("No matching applications"), m_list)),
      m_browse(new ControlButton(QStringLiteral("Browse other locations…")))
{
    setObjectName(QStringLiteral("shortcut-picker"));
    setWindowTitle(QStringLiteral("Add an application"));
    setFixedSize(side, side);
    // Comes before the palette, so that the greys set next are read with the owner's scheme
    // already in place.
    if (parent)
        followOwnerEnvironment(*this, *parent);
    followSettingsPalette(*this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    m_title->setFont(Fonts::font(17, QFont::DemiBold));
    header->addWidget(m_title);
    header->addStretch(1);
    m_done->setObjectName(QStringLiteral("shortcut-done"));
    header->addWidget(m_done);
    column->addLayout(header);
    // Escape rejects the dialog, as Done does.
    connect(m_done, &QAbstractButton::clicked, this, &QDialog::reject);

    m_search->setObjectName(QStringLiteral("shortcut-search"));
    m_search->setPlaceholderText(QStringLiteral("Search installed apps"));
    m_search->setAccessibleName(QStringLiteral("Search installed apps"));
    m_search->setFont(Fonts::font(13));
    m_search->setClearButtonEnabled(false);
    column->addWidget(m_search);
    connect(m_search, &QLineEdit::textChanged, this, &ShortcutPicker::refilter);

    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setWidget(m_list);
    m_list->setObjectName(QStringLiteral("shortcut-list"));
    m_list->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    // The list is watched for its paint events, to draw the dividers, and the viewport for its
    // resizes, to place the rows anew.
    m_list->installEventFilter(this);
    m_scroll->viewport()->installEventFilter(this);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &ShortcutPicker::placeRows);
    column->addWidget(m_scroll, 1);

    m_empty->setObjectName(QStringLiteral("shortcut-no-match"));
    m_empty->setFont(Fonts::font(13));
    m_empty->setContentsMargins(padding, padding, padding, padding);
    // The list has no layout, since placeRows positions its rows by hand, so this label must be
    // sized and placed by hand too.
    m_empty->adjustSize();
    m_empty->move(0, 0);
    m_empty->hide();

    m_browse->setObjectName(QStringLiteral("shortcut-browse"));
    auto* footer = new QHBoxLayout;
    footer->addWidget(m_browse);
    footer->addStretch(1);
    column->addLayout(footer);
    connect(m_browse, &QAbstractButton::clicked, this, &ShortcutPicker::browseRequested);

    applyScheme();
    connect(&ViewEnvironment::install(*this), &ViewEnvironment::changed, this, &ShortcutPicker::applyScheme);
    m_search->setFocus();
}

ShortcutPicker::~ShortcutPicker()
{
    // The load's result function holds a bare pointer to this dialog, so the load is told to stop
    // before the dialog goes.
    m_load.request_stop();
}

QString ShortcutPicker::query() const
{
    return m_search->text();
}

void ShortcutPicker::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    load();
}

void ShortcutPicker::hideEvent(QHideEvent* event)
{
    // A list that arrives after the sheet closed is dropped.
    m_load.request_stop();
    QDialog::hideEvent(event);
}

void ShortcutPicker::load()
{
    if (m_loading || m_loaded)
        return;
    m_loading = true;
    m_load = std::stop_source();
    // The first function works on the workspace and its own copy of the filter and touches no
    // member of the dialog; only the second one does. The workspace is held by reference and must
    // outlive the load.
    m_executor.run(
        [&workspace = m_workspace, filter = m_filter](std::stop_token) {
            auto apps = DeskShortcuts::installedApps(workspace);
            // Folding each name once here leaves only the query to fold at every keystroke. Entry
            // i belongs to apps[i].
            std::vector<QString> folded;
            folded.reserve(apps.size());
            for (const auto& app : apps)
                folded.push_back(filter.fold(app.name));
            return std::pair{std::move(apps), std::move(folded)};
        },
        [this](std::pair<std::vector<AppShortcut>, std::vector<QString>> result) {
            setInstalled(std::move(result.first), std::move(result.second));
        },
        m_load.get_token());
}

void ShortcutPicker::setInstalled(std::vector<AppShortcut> apps, std::vector<QString> folded)
{
    m_loading = false;
    m_loaded = true;
    m_installed = std::move(apps);
    m_folded = std::move(folded);
    // The old matches point into the list just replaced, so they are rebuilt before anything else
    // can read them.
    refilter();
}

// The two lists are read in parallel and the shorter one sets the end. The pointers returned lead
// into `apps`, so they last only as long as that vector is neither changed nor destroyed.
std::vector<const AppShortcut*> ShortcutPicker::filter(
    const std::vector<AppShortcut>& apps, const std::vector<QString>& foldedNames, const QString& foldedQuery)
{
    std::vector<const AppShortcut*> found;
    for (std::size_t i = 0; i < apps.size() && i < foldedNames.size(); ++i) {
        if (AppNameFilter::holds(foldedNames[i], foldedQuery))
            found.push_back(&apps[i]);
    }
    return found;
}

void ShortcutPicker::refilter()
{
    const QString typed = m_search->text();
    m_matches = filter(m_installed, m_folded, typed.isEmpty() ? QString() : m_filter.fold(typed));
    // With nothing typed, an empty list is not the result of a search and gets no message.
    m_empty->setVisible(m_matches.empty() && !typed.isEmpty());
    // The list takes the height of all matches although few have a widget, so the scroll bar
    // covers them all: 100 matches make 100 * 33 = 3300.
    m_list->setMinimumHeight(m_matches.empty() ? 0 : int(m_matches.size()) * rowPitch);
    m_scroll->verticalScrollBar()->setValue(0);
    // Called directly as well, because a scroll bar already at 0 sends no valueChanged.
    placeRows();
}

// Gives each match near the view a row widget and moves the rows made earlier to their new places.
// It runs on every scroll, resize and new filter result, so widgets are kept by app id and reused
// rather than made again.
void ShortcutPicker::placeRows()
{
    const int width = m_scroll->viewport()->width();
    const int top = m_scroll->verticalScrollBar()->value();
    const int viewHeight = m_scroll->viewport()->height();
    // A page beyond the visible rows is made ahead, so scrolling meets rows already laid out.
    const int first = std::max(0, top / rowPitch - 1);
    // Scrolled to 330 in a view 200 high, rows 330 / 33 - 1 = 9 to 730 / 33 + 1 = 23 are wanted.
    // Without matches this is -1 and no row is.
    const int last = std::min(int(m_matches.size()) - 1, (top + 2 * viewHeight) / rowPitch + 1);
    // Also takes in rows that were made before and still match but lie outside the range, so that
    // none keeps a position from an earlier filter. An id that comes twice keeps its first index.
    std::map<QString, int> shown;
    for (int i = 0; i < int(m_matches.size()); ++i) {
        if (m_rows.contains(m_matches[i]->id) || (i >= first && i <= last))
            shown.emplace(m_matches[i]->id, i);
    }
    for (const auto& [id, index] : shown) {
        auto row = m_rows.find(id);
        if (row == m_rows.end()) {
            const AppShortcut& app = *m_matches[index];
            auto* made = new ShortcutPickRow(app, m_existing.contains(app.id), m_list);
            // The app is captured as a copy, so the row does not depend on the pointers in
            // m_matches, which change with each query.
            connect(made, &QAbstractButton::clicked, this, [this, app] { emit chosen(app); });
            row = m_rows.emplace(id, made).first;
        }
        row->second->setGeometry(0, index * rowPitch, width, rowHeight);
        row->second->show();
    }
    // Rows that no longer match are hidden, not deleted; a later query that finds them shows them
    // again.
    for (const auto& [id, row] : m_rows) {
        if (!shown.contains(id))
            row->hide();
    }
    // The dividers are painted on the list itself, so moving the rows alone would not redraw them.
    m_list->update();
}

bool ShortcutPicker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        placeRows();
    if (watched == m_list && event->type() == QEvent::Paint) {
        // The dividers under the rows in view.
        QPainter painter(m_list);
        painter.setPen(QPen(Finish::line(ViewEnvironment::of(this).scheme), 1));
        const int top = m_scroll->verticalScrollBar()->value();
        const int bottom = top + m_scroll->viewport()->height();
        // Starts with the row cut by the top edge and stops once a row begins below the bottom
        // one, so the cost depends on the view and not on the number of matches.
        for (int i = std::max(0, top / rowPitch); i < int(m_matches.size()) && i * rowPitch <= bottom; ++i) {
            // The line runs through the middle of the gap: row 0 ends at 30, its divider lies at
            // 31.5 and row 1 starts at 33.
            const double y = i * rowPitch + rowHeight + 1.5;
            painter.drawLine(QPointF(0, y), QPointF(m_list->width(), y));
        }
    }
    // Neither case consumes the event, so the list and the viewport still handle it.
    return QDialog::eventFilter(watched, event);
}

void ShortcutPicker::applyScheme()
{
    const ColorScheme scheme = ViewEnvironment::of(this).scheme;
    QPalette secondary = m_empty->palette();
    secondary.setColor(QPalette::WindowText, Finish::secondary(scheme));
    m_empty->setPalette(secondary);
    QPalette title = m_title->palette();
    title.setColor(QPalette::WindowText, Finish::text(scheme));
    m_title->setPalette(title);
    setAutoFillBackground(true);
    // Rows look up the scheme each time they paint, so a repaint is enough; the two labels hold
    // their colours in palettes and need them set.
    for (auto& [id, row] : m_rows)
        row->update();
}

} // namespace vesk
