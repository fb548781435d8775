/*
 * Lays out the launcher's content and ties it to the model: a search field and page buttons above
 * a stack of pages. Input goes to the model or the clipboard history, and their signals come back
 * to refresh(), which works out the whole visible state afresh instead of patching it. The field
 * holds the keyboard focus except on the apps page, so its event filter handles the keys that
 * steer the list. The apps page has its own pool of row widgets, and the load monitor is started
 * and stopped as that page comes and goes.
 */
#include "app/tools/launcher/LauncherSurface.h"

#include "app/tools/clipboard/ClipboardHistory.h"
#include "app/tools/launcher/LauncherAppRow.h"
#include "app/tools/launcher/LauncherModel.h"
#include "app/tools/launcher/LauncherRowDelegate.h"
#include "app/tools/launcher/LauncherRows.h"
#include "platform/workspace/Workspace.h"
#include "shared/Json.h"
#include "shared/design/ControlButton.h"
#include "shared/design/Fonts.h"
#include "shared/design/InkText.h"
#include "shared/design/Shapes.h"
#include "shared/design/Symbols.h"
#include "shared/design/ViewEnvironment.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

#include <unistd.h>

namespace vesk {

namespace {

// This order is shared by the page buttons, the matching m_pageButtons indices and the Tab key's
// cycle.
constexpr std::array pages{LauncherPage::search, LauncherPage::clipboard, LauncherPage::apps};

// Ctrl stands for Command: read at the moment of the key or click.
bool revealHeld()
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

// Equal stretches above and below keep the views in the vertical middle. Adding them to the layout
// makes them children of the box, so views created without a parent are owned from here on.
QWidget* centred(QWidget* parent, std::initializer_list<QWidget*> views, int spacing)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setSpacing(spacing);
    layout->addStretch();
    for (auto* view : views)
        layout->addWidget(view, 0, Qt::AlignHCenter);
    layout->addStretch();
    return box;
}

} // namespace

// A platform.ownPid of 0 stands for this process and is replaced by getpid(). The rows are created
// before the connections below, so LauncherRows hears each model signal first and this widget's
// slots already see the new rows.
LauncherSurface::LauncherSurface(LauncherModel& model, ClipboardHistory& history, Platform platform, QWidget* parent)
    : QWidget(parent),
      m_model(model),
      m_history(history),
      m_workspace(platform.workspace),
      m_ownPid(platform.ownPid ? platform.ownPid : std::int64_t(::getpid())),
      m_rows(new LauncherRows(model, platform.workspace, platform.calendar, this))
{
    setObjectName(QStringLiteral("launcher"));
    setFixedSize(int(width), int(height));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* searchRow = new QWidget(this);
    searchRow->setFixedHeight(58);
    auto* search = new QHBoxLayout(searchRow);
    search->setContentsMargins(18, 0, 18, 0);
    search->setSpacing(11);
    m_magnifier = new InkText(QStringLiteral("magnifyingglass"), {}, TextStyle{18}, InkText::Ink::secondary, searchRow);
    m_magnifier->setFixedSize(QSizeF(Symbols::side(18), Symbols::side(18)).toSize());
    m_field = new QLineEdit(searchRow);
    m_field->setObjectName(QStringLiteral("launcher-field"));
    m_field->setFrame(false);
    m_field->setFont(Fonts::font(21));
    // The filter sees the arrow, Tab and Return keys before the line edit or Qt's focus handling
    // can use them.
    m_field->installEventFilter(this);
    search->addWidget(m_magnifier);
    search->addWidget(m_field, 1);
    layout->addWidget(searchRow);

    auto* pageRow = new QWidget(this);
    auto* buttons = new QHBoxLayout(pageRow);
    buttons->setContentsMargins(15, 0, 15, 11);
    buttons->setSpacing(7);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        auto* button = new ControlButton(title(pages[i]), false, true, pageRow);
        button->setObjectName(QStringLiteral("launcher-page-") + rawText(pages[i]));
        button->setCheckable(true);
        // Without this a click would take the focus from the field, and typing would stop until
        // the user clicked back.
        button->setFocusPolicy(Qt::NoFocus);
        // A click toggles a checkable button, even the one of the current page; refresh() sets the
        // checked states from the model again.
        connect(button, &ControlButton::clicked, this, [this, page = pages[i]] {
            m_model.setPage(page);
            refresh();
        });
        buttons->addWidget(button);
        m_pageButtons[i] = button;
    }
    buttons->addStretch();
    m_temperature =
        new InkText(QStringLiteral("thermometer.medium"), {}, TextStyle{12}, InkText::Ink::secondary, pageRow);
    m_temperature->setObjectName(QStringLiteral("launcher-temperature"));
    m_temperature->setNumeric();
    buttons->addWidget(m_temperature);
    m_clear = new ControlButton(QStringLiteral("Clear"), false, true, pageRow);
    m_clear->setObjectName(QStringLiteral("launcher-clear"));
    m_clear->setFocusPolicy(Qt::NoFocus);
    connect(m_clear, &ControlButton::clicked, &m_history, &ClipboardHistory::clear);
    buttons->addWidget(m_clear);
    layout->addWidget(pageRow);

    m_divider = new QWidget(this);
    m_divider->setFixedHeight(1);
    layout->addWidget(m_divider);

    m_pages = new QStackedWidget(this);
    m_list = new QListView(m_pages);
    m_list->setObjectName(QStringLiteral("launcher-list"));
    m_list->setModel(m_rows);
    m_list->setItemDelegate(new LauncherRowDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setFocusPolicy(Qt::NoFocus);
    // The selection belongs to the launcher model and is drawn through selectedRole; a second one
    // in the view could disagree with it.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // This lets the view measure one row for all, which holds because the delegate gives every row
    // the same height.
    m_list->setUniformItemSizes(true);
    m_list->setAutoFillBackground(false);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) { clicked(index.row()); });
    connect(m_list, &QListView::customContextMenuRequested, this, [this](const QPoint& at) {
        // A point below the last row gives row -1, and the search page has no entries; both end
        // without a menu.
        const auto entry = m_rows->entry(m_list->indexAt(at).row());
        if (!entry)
            return;
        QMenu menu(this);
        // The entry is captured by value because the menu runs its own event loop, in which the
        // history may change and the rows be rebuilt.
        menu.addAction(QStringLiteral("Remove"), this, [this, entry = *entry] { m_history.remove(entry); });
        menu.exec(m_list->viewport()->mapToGlobal(at));
    });
    // The rows stand 8 points in from the page's edges, clear of the rounded corners.
    auto* rowsPage = new QWidget(m_pages);
    rowsPage->setObjectName(QStringLiteral("launcher-rows"));
    auto* rowsLayout = new QVBoxLayout(rowsPage);
    rowsLayout->setContentsMargins(8, 8, 8, 8);
    rowsLayout->addWidget(m_list);
    m_rowsPage = rowsPage;
    m_pages->addWidget(rowsPage);
    m_hint = makeHint();
    m_pages->addWidget(m_hint);
    m_offer = makeOffer();
    m_pages->addWidget(m_offer);

    m_apps = new QScrollArea(m_pages);
    m_apps->setObjectName(QStringLiteral("launcher-apps"));
    m_apps->setFrameShape(QFrame::NoFrame);
    m_apps->setWidgetResizable(true);
    m_apps->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* appsContent = new QWidget(m_apps);
    m_appRows = new QVBoxLayout(appsContent);
    m_appRows->setContentsMargins(8, 8, 8, 8);
    m_appRows->setSpacing(2);
    // The stretch stays the last item and pushes the rows to the top; refreshApps() inserts in
    // front of it.
    m_appRows->addStretch();
    m_apps->setWidget(appsContent);
    m_apps->viewport()->setAutoFillBackground(false);
    appsContent->setAutoFillBackground(false);
    m_pages->addWidget(m_apps);
    m_progress = new QProgressBar(m_pages);
    m_progress->setObjectName(QStringLiteral("launcher-progress"));
    // An empty range makes Qt show a busy indicator instead of a share done.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedSize(60, 6);
    // This must remain the last page added: refresh() finds it as count() - 1, since the box
    // around the bar is not kept in a member.
    m_pages->addWidget(centred(m_pages, {m_progress}, 0));
    layout->addWidget(m_pages, 1);

    // textEdited reports the user's typing but not setText(), so the slot below can write the
    // field without sending the query back.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) { m_model.setQuery(text); });
    // While the user types, the field already holds the query. Setting it again would move the
    // cursor to the end, hence the comparison.
    connect(&m_model, &LauncherModel::queryChanged, this, [this] {
        if (m_field->text() != m_model.query())
            m_field->setText(m_model.query());
    });
    // refresh() comes first because it enables or disables the field, and type() does not focus a
    // disabled one.
    connect(&m_model, &LauncherModel::pageChanged, this, [this] {
        refresh();
        focusFollowsPage();
    });
    connect(&m_model, &LauncherModel::openedChanged, this, [this] {
        type();
        updateLoad();
    });
    // A selection of -1, or one past the rows, gives an invalid index and leaves the scroll
    // position alone.
    connect(&m_model, &LauncherModel::selectionChanged, this, [this] {
        const QModelIndex index = m_rows->index(m_model.selection());
        if (index.isValid())
            m_list->scrollTo(index, QAbstractItemView::EnsureVisible);
    });
    // The choice between the list and a hint depends on the row count, so it is made again after
    // each reset.
    connect(m_rows, &LauncherRows::modelReset, this, &LauncherSurface::refresh);
    connect(&m_history, &ClipboardHistory::enabledChanged, this, &LauncherSurface::refresh);
    connect(&m_history, &ClipboardHistory::entriesChanged, this, &LauncherSurface::refresh);
    connect(&m_model.load(), &AppLoadMonitor::appsChanged, this, &LauncherSurface::refreshApps);
    connect(&m_model.load(), &AppLoadMonitor::temperatureChanged, this, &LauncherSurface::refresh);
    refreshApps();
    refresh();
}

QPainterPath LauncherSurface::ground(const QSizeF& size)
{
    return Shapes::continuousRoundedRect(QRectF(QPointF(0, 0), size), cornerRadius);
}

// The cycle wraps: apps is index 2, and (2 + 1) % 3 = 0 leads back to search. A page not in the
// array counts as index 0 and so leads to clipboard.
LauncherPage LauncherSurface::nextPage(LauncherPage page)
{
    const auto at = std::find(pages.begin(), pages.end(), page);
    const std::size_t index = at == pages.end() ? 0 : std::size_t(at - pages.begin());
    return pages[(index + 1) % pages.size()];
}

// The progress bar sits in a centring box, which is the stack's real page; callers get the bar
// itself in its place.
QWidget* LauncherSurface::shownPage() const
{
    QWidget* page = m_pages->currentWidget();
    return page && page->isAncestorOf(m_progress) ? m_progress : page;
}

// The three parts start empty; refresh() fills them each time it shows this page, so one widget
// serves both the search and the clipboard page.
QWidget* LauncherSurface::makeHint()
{
    m_hintSymbol = new InkText({}, {}, TextStyle{26, QFont::ExtraLight}, InkText::Ink::accent);
    m_hintSymbol->setFixedSize(QSizeF(Symbols::side(26), Symbols::side(26)).toSize());
    m_hintTitle = new InkText({}, {}, TextStyle{14, QFont::Medium});
    m_hintTitle->setObjectName(QStringLiteral("launcher-hint-title"));
    m_hintDetail = new InkText({}, {}, TextStyle{11}, InkText::Ink::secondary);
    m_hintDetail->setObjectName(QStringLiteral("launcher-hint-detail"));
    return centred(m_pages, {m_hintSymbol, m_hintTitle, m_hintDetail}, 9);
}

QWidget* LauncherSurface::makeOffer()
{
    auto* title = new InkText({}, QStringLiteral("Keep what you copy within reach"), TextStyle{15, QFont::Medium});
    m_offerText =
        new QLabel(QStringLiteral("The last 50 items stay in memory on this computer and clear when you quit. "
                                  "Items that password managers mark as private are skipped."));
    m_offerText->setObjectName(QStringLiteral("launcher-clipboard-explanation"));
    m_offerText->setWordWrap(true);
    m_offerText->setAlignment(Qt::AlignHCenter);
    m_offerText->setFont(Fonts::font(12));
    m_offerText->setFixedWidth(360);
    // The height of the wrapped text depends on the font and the width, so both are set before it
    // is measured.
    m_offerText->setMinimumHeight(m_offerText->heightForWidth(360));
    auto* turnOn = new ControlButton(QStringLiteral("Turn On Clipboard History"), true, false);
    turnOn->setObjectName(QStringLiteral("launcher-clipboard-on"));
    turnOn->setFocusPolicy(Qt::NoFocus);
    // Nothing is switched here: enabledChanged leads to refresh(), which then picks another page
    // than the offer.
    connect(turnOn, &ControlButton::clicked, this, [this] { m_history.setEnabled(true); });
    return centred(m_pages, {title, m_offerText, turnOn}, 12);
}

// Reads everything from the model, the history and the load monitor and keeps no state in between,
// so it can be called at any time and more than once for one change. The rows must be up to date,
// as their count picks the page.
void LauncherSurface::refresh()
{
    const LauncherPage page = m_model.page();
    for (std::size_t i = 0; i < pages.size(); ++i) {
        m_pageButtons[i]->setProminent(pages[i] == page);
        m_pageButtons[i]->setChecked(pages[i] == page);
    }
    // Disabling the field on the apps page also turns off the keys in eventFilter(), which checks
    // for it.
    m_field->setEnabled(page != LauncherPage::apps);
    m_field->setPlaceholderText(page == LauncherPage::clipboard ? QStringLiteral("Search what you copied")
                                                                : QStringLiteral("Apps, files, actions or a sum"));

    const auto temperature = m_model.load().temperature();
    m_temperature->setVisible(page == LauncherPage::apps && temperature.has_value());
    if (temperature) {
        // Rounds to whole degrees, so 61.5 shows as 62°C.
        const QString degrees = QString::number(std::llround(*temperature));
        m_temperature->setText(degrees + QStringLiteral("°C"));
        m_temperature->setAccessibleName(
            QStringLiteral("Processor temperature ") + degrees + QStringLiteral(" degrees"));
    }
    m_clear->setVisible(page == LauncherPage::clipboard && m_history.enabled() && !m_history.entries().empty());

    auto hint = [this](const QString& symbol, const QString& title, const QString& detail) {
        m_hintSymbol->setSymbol(symbol);
        m_hintTitle->setText(title);
        m_hintDetail->setText(detail);
        m_pages->setCurrentWidget(m_hint);
    };
    switch (page) {
    case LauncherPage::search:
        if (m_rows->rowCount() > 0)
            m_pages->setCurrentWidget(m_rowsPage);
        else
            hint(QStringLiteral("magnifyingglass"), QStringLiteral("Nothing found"),
                QStringLiteral("Try an app, a file, an action or a sum."));
        break;
    case LauncherPage::clipboard:
        // The switch is tested before the rows, so a disabled history shows the offer whatever the
        // row count.
        if (!m_history.enabled())
            m_pages->setCurrentWidget(m_offer);
        else if (m_rows->rowCount() > 0)
            m_pages->setCurrentWidget(m_rowsPage);
        else
            hint(QStringLiteral("doc.on.clipboard"), QStringLiteral("Nothing copied yet"),
                QStringLiteral("Copy something and it appears here."));
        break;
    case LauncherPage::apps:
        // With no apps to list yet, the last page, the busy bar, is shown.
        m_pages->setCurrentIndex(m_model.load().apps().empty() ? m_pages->count() - 1 : m_pages->indexOf(m_apps));
        break;
    }
}

// Row widgets are reused and their number only grows. If five apps become three, rows 0 to 2 are
// filled with the new values and rows 3 and 4 are hidden until they are needed again.
void LauncherSurface::refreshApps()
{
    const auto& apps = m_model.load().apps();
    while (m_appRowViews.size() < apps.size()) {
        auto* row = new LauncherAppRow(m_ownPid, [this](const AppLoad& app) { m_model.load().quit(app); });
        // The number of rows so far is the position just after the last one, and so before the
        // closing stretch.
        m_appRows->insertWidget(int(m_appRowViews.size()), row);
        m_appRowViews.push_back(row);
    }
    for (std::size_t i = 0; i < m_appRowViews.size(); ++i) {
        LauncherAppRow* row = m_appRowViews[i];
        row->setVisible(i < apps.size());
        if (i >= apps.size())
            continue;
        // The icon stays null when the workspace knows no name. A name that is an absolute path is
        // loaded as a file, any other is looked up in the icon theme.
        QIcon icon;
        if (const auto name = m_workspace.applicationIcon(apps[i].id))
            icon = QFileInfo(*name).isAbsolute() ? QIcon(*name) : QIcon::fromTheme(*name);
        row->set(apps[i], icon);
    }
    // The list may have become empty or stopped being so, which decides between the apps and the
    // busy bar.
    refresh();
}

void LauncherSurface::type()
{
    if (m_field->isEnabled())
        m_field->setFocus(Qt::OtherFocusReason);
}

// On the apps page the field gives up the focus; on the others it takes it back, which needs
// refresh() to have enabled it before.
void LauncherSurface::focusFollowsPage()
{
    if (m_model.page() == LauncherPage::apps)
        m_field->clearFocus();
    else
        type();
    updateLoad();
}

// This runs on a page change, on openedChanged and on each show, so start() or stop() can be
// called twice in a row.
void LauncherSurface::updateLoad()
{
    if (m_model.page() == LauncherPage::apps)
        m_model.load().start();
    else
        m_model.load().stop();
}

void LauncherSurface::clicked(int row)
{
    if (row < 0)
        return;
    // run() is not told a row, so the selection has to be on the clicked one before it is called.
    if (m_model.selection() != row)
        m_model.setSelection(row);
    m_model.run(revealHeld());
}

// Returning true consumes the key, so Up and Down move the selection and Tab changes the page
// rather than the focus. Other keys go on to the line edit as typing. On the apps page the field
// is disabled and nothing is handled here.
bool LauncherSurface::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_field || event->type() != QEvent::KeyPress || !m_field->isEnabled())
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        m_model.run(revealHeld());
        return true;
    case Qt::Key_Up:
        m_model.move(-1);
        return true;
    case Qt::Key_Down:
        m_model.move(1);
        return true;
    case Qt::Key_Tab:
        m_model.setPage(nextPage(m_model.page()));
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void LauncherSurface::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The environment is looked up at show time, and again at the next show if none was found. The
    // flag keeps later shows from connecting a second time, which would recolour twice for each
    // change.
    if (!m_environmentConnected) {
        if (auto* environment = ViewEnvironment::find(this)) {
            connect(environment, &ViewEnvironment::changed, this, &LauncherSurface::recolour);
            m_environmentConnected = true;
        }
    }
    // Done at each show, since the colours may have been set before an environment was there to
    // ask.
    recolour();
    type();
    updateLoad();
}

// Qt's own widgets, the field and the offer's label, take their colours from palettes and must be
// given the scheme's. The field's base is transparent so that the painted ground shows through.
void LauncherSurface::recolour()
{
    const Environment environment = ViewEnvironment::of(this);
    QPalette palette = m_field->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Finish::text(environment.scheme));
    QColor placeholder = Finish::secondary(environment.scheme);
    palette.setColor(QPalette::PlaceholderText, placeholder);
    m_field->setPalette(palette);
    QPalette text = m_offerText->palette();
    text.setColor(QPalette::WindowText, Finish::secondary(environment.scheme));
    m_offerText->setPalette(text);
    // The ground, border and divider are painted from the environment directly, so they need a
    // repaint to follow it.
    update();
}

void LauncherSurface::paintEvent(QPaintEvent*)
{
    const Environment environment = ViewEnvironment::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    painter.fillPath(ground(bounds.size()), Finish::surface(environment.scheme));
    Shapes::strokeInsideRoundedRect(
        painter, bounds, cornerRadius, Shapes::borderPen(Finish::line(environment.scheme), 1));
    // The divider is a plain child that just reserves a line in the layout. As a direct child its
    // geometry is in this widget's coordinates and can be filled here, after the ground that would
    // cover it.
    painter.fillRect(m_divider->geometry(), Finish::line(environment.scheme));
}

} // namespace vesk
