/*
 * Shows the Pocket shelf and turns its gestures into calls on DeskPocket, whose itemsChanged and
 * messageChanged signals come back to rebuild what is displayed. Drops, the file picker and the
 * link pop-up put items in; a card's handle drags or opens its item, and its menu opens, reveals
 * or removes it. The widgets do not edit the item list themselves, so the display follows the
 * store. They hold the store through QPointer because it may be destroyed first. The drop
 * highlight is kept in PocketView, where DropArea reads it while painting.
 */
#include "app/tools/PocketView.h"

#include "app/tools/DeskPocket.h"
#include "app/tools/PocketInput.h"
#include "shared/design/ClearLayout.h"
#include "shared/design/ControlButton.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/FittedLabel.h"
#include "shared/design/InkText.h"
#include "shared/design/RoundedGround.h"
#include "shared/design/Shapes.h"
#include "shared/design/Symbols.h"
#include "shared/design/ViewEnvironment.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace vesk {

namespace {

// Uses the same filter as DeskPocket::receive(), so the shelf lights up for exactly the data that
// a drop would keep.
bool offersSomething(const QMimeData* data)
{
    return data && !PocketInput::urls(*data).empty();
}

// The rounded ground that takes drops: highlighted while a drag it can take hovers over it.
class DropArea final : public QWidget {
public:
    // The area reports hovering through `targeted` and reads it back from `shelf`; it must
    // therefore be a child of that shelf, so that the reference stays valid while it paints.
    DropArea(const PocketView& shelf, DeskPocket& pocket, std::function<void(bool)> targeted, QWidget* parent)
        : QWidget(parent), m_shelf(shelf), m_pocket(&pocket), m_targeted(std::move(targeted))
    {
        setObjectName(QStringLiteral("pocket-drop-area"));
        setAcceptDrops(true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Environment environment = ViewEnvironment::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF frame(rect());
        const bool on = m_shelf.targeted();
        QColor fill = on ? activeFill(environment.finish, environment.scheme) : Finish::hover(environment.scheme);
        fill.setAlphaF(on ? 0.08f : 0.3f);
        painter.fillPath(Shapes::continuousRoundedRect(frame, 11), fill);
        QPen border = Shapes::borderPen(
            on ? accent(environment.finish, environment.scheme) : Finish::line(environment.scheme), 1);
        // A dashed border marks an empty shelf. The look depends on the store's contents, so a
        // change of items has to repaint this widget too.
        if (m_pocket && m_pocket->items().empty())
            border.setDashPattern({4, 4});
        Shapes::strokeInsideRoundedRect(painter, frame, 11, border);
    }
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        if (!offersSomething(event->mimeData()))
            return event->ignore();
        event->acceptProposedAction();
        m_targeted(true);
    }
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        if (offersSomething(event->mimeData()))
            event->acceptProposedAction();
    }
    void dragLeaveEvent(QDragLeaveEvent*) override { m_targeted(false); }
    void dropEvent(QDropEvent* event) override
    {
        // Qt sends no leave event after a drop, so the highlight is cleared here, whether or not
        // the data is taken.
        m_targeted(false);
        if (m_pocket && event->mimeData() && m_pocket->receive(*event->mimeData()))
            event->acceptProposedAction();
        else
            event->ignore();
    }

private:
    const PocketView& m_shelf;
    QPointer<DeskPocket> m_pocket;
    std::function<void(bool)> m_targeted;
};

// A card's content: the item's symbol, title and kind. It drags the item out; a double click opens it.
class DragHandle final : public QWidget {
public:
    DragHandle(DeskPocket& pocket, QUrl url, QWidget* parent)
        : QWidget(parent), m_pocket(&pocket), m_url(std::move(url))
    {
        setObjectName(QStringLiteral("pocket-item"));
        setMinimumHeight(38);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        setCursor(Qt::OpenHandCursor);
        setAccessibleName(PocketView::title(m_url));
        setToolTip(QStringLiteral("Drag to another app. Double-click to open."));
    }
    bool isFile() const { return m_url.isLocalFile(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Environment environment = ViewEnvironment::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double side = Symbols::side(19);
        const QRectF box(0, (height() - side) / 2, side, side);
        Symbols::draw(painter, isFile() ? QStringLiteral("doc") : QStringLiteral("link"), box,
            accent(environment.finish, environment.scheme), QFont::Light);
        const double x = side + 9;
        const QFont titleFont = Fonts::font(12, QFont::Medium);
        const QFont kindFont = Fonts::font(9);
        const QFontMetricsF titleMetrics(titleFont);
        const QFontMetricsF kindMetrics(kindFont);
        // Centres title, 3-pixel gap and kind as one block. In a height of 38 with line heights of
        // 15 and 11, top is (38 - 15 - 3 - 11) / 2 = 4.5 and the second line starts at 22.5.
        // drawText() wants baselines, hence the added ascents.
        const double top = (height() - titleMetrics.height() - 3 - kindMetrics.height()) / 2;
        painter.setFont(titleFont);
        painter.setPen(Finish::text(environment.scheme));
        painter.drawText(QPointF(x, top + titleMetrics.ascent()),
            titleMetrics.elidedText(PocketView::title(m_url), Qt::ElideMiddle, width() - x));
        painter.setFont(kindFont);
        painter.setPen(Finish::secondary(environment.scheme));
        painter.drawText(QPointF(x, top + titleMetrics.height() + 3 + kindMetrics.ascent()),
            isFile() ? QStringLiteral("File · drag to use") : QStringLiteral("Link · drag to use"));
    }
    // Needs no matching release handler: without mouse tracking, moves arrive only while a button
    // is held, and the next press overwrites the point.
    void mousePressEvent(QMouseEvent* event) override { m_start = event->position().toPoint(); }
    void mouseDoubleClickEvent(QMouseEvent*) override
    {
        // Forgets the first click's press point, so a small movement during the second click
        // cannot start a drag as well.
        m_start.reset();
        if (m_pocket)
            m_pocket->open(m_url);
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        // The distance is horizontal plus vertical travel: with a start distance of 10, a move of
        // 6 and 3 is still a click, while 6 and 5 starts the drag.
        if (!m_start || !m_pocket
            || (event->position().toPoint() - *m_start).manhattanLength() < QApplication::startDragDistance())
            return;
        // Cleared before drag(), which does not return until the drag ends; one press thus starts
        // at most one drag.
        m_start.reset();
        drag();
    }

private:
    // Offers the item's URL for copying and reports progress to the store. The caller has already
    // checked m_pocket, which is why it is used without a test until exec() returns.
    void drag()
    {
        auto* data = new QMimeData;
        data->setUrls({m_url});
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        const Environment environment = ViewEnvironment::of(this);
        drag->setPixmap(Symbols::pixmap(isFile() ? QStringLiteral("doc.fill") : QStringLiteral("link"), 28,
            Finish::text(environment.scheme), QFont::Normal, devicePixelRatioF()));
        // Half of the 28 asked for above, which puts the pointer at the middle of the picture.
        drag->setHotSpot(QPoint(14, 14));
        // Events are still handled while exec() runs, so the shelf may be rebuilt and this handle
        // destroyed. What follows exec() uses this local pointer and no member, and tests it
        // again.
        QPointer<DeskPocket> pocket = m_pocket;
        if (pocket->draggingChanged)
            pocket->draggingChanged(true);
        pocket->setMessage(QStringLiteral("Drag to another app to use this item."));
        const Qt::DropAction done = drag->exec(Qt::CopyAction);
        if (!pocket)
            return;
        if (pocket->draggingChanged)
            pocket->draggingChanged(false);
        // Copying is the sole action offered, so any other result means that no target took the
        // item. It stays in the Pocket in both cases.
        pocket->setMessage(done == Qt::CopyAction ? QStringLiteral("Copied. Your original stays where it is.")
                                                  : QStringLiteral("Kept in Pocket."));
    }

    QPointer<DeskPocket> m_pocket;
    QUrl m_url;
    // Where the current press began; empty when no drag may start.
    std::optional<QPoint> m_start;
};

// One item on its rounded surface, with its options menu.
class Card final : public RoundedGround {
public:
    // The shelf gives the scheme the menu's symbol is drawn in.
    Card(DeskPocket& pocket, const QUrl& url, const QWidget& shelf) : RoundedGround(Role::surface, 9)
    {
        setObjectName(QStringLiteral("pocket-card"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(9, 9, 9, 9);
        row->setSpacing(7);
        row->addWidget(new DragHandle(pocket, url, this), 1);

        auto* options = new QToolButton(this);
        options->setObjectName(QStringLiteral("pocket-item-options"));
        options->setAutoRaise(true);
        options->setPopupMode(QToolButton::InstantPopup);
        options->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
        options->setFixedWidth(15);
        options->setAccessibleName(QStringLiteral("Options for ") + PocketView::title(url));
        // The card has no parent while its constructor runs, so it cannot find its own
        // surroundings yet and asks the shelf instead.
        const QColor ink = Finish::secondary(ViewEnvironment::of(&shelf).scheme);
        options->setIcon(QIcon(Symbols::pixmap(QStringLiteral("ellipsis"), 15, ink)));
        auto* menu = new QMenu(options);
        // The actions capture the URL by value: a reference into the store's vector would not
        // survive items being added or removed. The card is their context object, so the
        // connections end with it.
        QPointer<DeskPocket> store(&pocket);
        menu->addAction(QStringLiteral("Open"), this, [store, url] {
            if (store)
                store->open(url);
        });
        if (url.isLocalFile())
            menu->addAction(QStringLiteral("Show in Folder"), this, [store, url] {
                if (store)
                    store->open(url, true);
            });
        menu->addSeparator();
        menu->addAction(QStringLiteral("Remove from Pocket"), this, [store, url] {
            if (store)
                store->remove(url);
        });
        options->setMenu(menu);
        row->addWidget(options, 0, Qt::AlignVCenter);
    }
};

} // namespace

// Gives /tmp/report.pdf as "report.pdf" and a web link as its host alone. A link without a host,
// such as a mailto one, is shown whole. The cut at 120 bounds labels and accessible names; the
// painted title is also shortened to the card's width.
QString PocketView::title(const QUrl& url)
{
    const QString name = url.isLocalFile() ? QFileInfo(url.toLocalFile()).fileName()
        : url.host().isEmpty()             ? url.toString()
                                           : url.host();
    return name.left(120);
}

// Builds the fixed frame first: header, drop area, buttons and pop-up. The count, the cards and
// the message are left to the rebuild methods, which need the layouts made here and so run last.
PocketView::PocketView(DeskPocket& pocket, QWidget* parent) : QWidget(parent), m_pocket(&pocket)
{
    setObjectName(QStringLiteral("pocket-shelf"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(11);

    m_header = new QHBoxLayout();
    m_header->addWidget(
        new FittedLabel(QStringLiteral("A small place for what’s next."), {12}, FittedLabel::Ink::secondary));
    m_header->addStretch(1);
    m_column->addLayout(m_header);

    m_dropArea = new DropArea(
        *this, pocket, [this](bool on) { setTargeted(on); }, this);
    auto* areaLayout = new QVBoxLayout(m_dropArea);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(m_dropArea);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    m_items = new QVBoxLayout(content);
    m_items->setContentsMargins(2, 2, 2, 2);
    scroll->setWidget(content);
    // QScrollArea::setWidget() turns background filling on for its widget, so it has to be
    // switched off again afterwards; otherwise the content would cover the ground that DropArea
    // paints.
    content->setAutoFillBackground(false);
    areaLayout->addWidget(scroll);
    m_column->addWidget(m_dropArea, 1);

    auto* buttons = new QHBoxLayout();
    auto* files = new ControlButton(QStringLiteral("Add files…"), false, true);
    files->setObjectName(QStringLiteral("pocket-add-files"));
    connect(files, &QAbstractButton::clicked, this, [this] {
        if (m_pocket)
            m_pocket->chooseFiles();
    });
    buttons->addWidget(files);
    auto* link = new ControlButton(QStringLiteral("Add link…"), false, true);
    link->setObjectName(QStringLiteral("pocket-add-link"));
    connect(link, &QAbstractButton::clicked, this, [this] { setAddingLink(true); });
    buttons->addWidget(link);
    buttons->addStretch(1);
    buttons->addWidget(
        new InkText(QStringLiteral("lock"), QStringLiteral("On this computer"), {10}, InkText::Ink::secondary, this));
    m_column->addLayout(buttons);

    // The link pop-up, kept with its text while hidden.
    m_popover = new QFrame(this, Qt::Popup);
    m_popover->setObjectName(QStringLiteral("pocket-link-popover"));
    m_popover->setFixedWidth(320);
    auto* form = new QVBoxLayout(m_popover);
    form->setContentsMargins(19, 19, 19, 19);
    form->setSpacing(12);
    form->addWidget(new FittedLabel(QStringLiteral("Keep a link"), {13, QFont::DemiBold}));
    m_field = new QLineEdit(m_popover);
    m_field->setObjectName(QStringLiteral("pocket-link-field"));
    m_field->setPlaceholderText(QStringLiteral("https://…"));
    form->addWidget(m_field);
    auto* actions = new QHBoxLayout();
    auto* cancel = new ControlButton(QStringLiteral("Cancel"), false, false);
    cancel->setObjectName(QStringLiteral("pocket-link-cancel"));
    connect(cancel, &QAbstractButton::clicked, this, [this] { setAddingLink(false); });
    actions->addWidget(cancel);
    actions->addStretch(1);
    auto* confirm = new ControlButton(QStringLiteral("Add"), true, false);
    confirm->setObjectName(QStringLiteral("pocket-link-confirm"));
    m_confirm = confirm;
    connect(confirm, &QAbstractButton::clicked, this, &PocketView::addLink);
    actions->addWidget(confirm);
    form->addLayout(actions);
    // Keeps Add enabled exactly while webURL() gives a value for the typed text.
    const auto follow = [this] { m_confirm->setEnabled(PocketInput::webURL(m_field->text()).has_value()); };
    connect(m_field, &QLineEdit::textChanged, this, follow);
    // Return in the field bypasses the button, so the button's state is checked here to apply the
    // same condition.
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        if (m_confirm->isEnabled())
            addLink();
    });
    // No textChanged has fired yet, so the button's first state is set by hand.
    follow();

    connect(&pocket, &DeskPocket::itemsChanged, this, &PocketView::rebuildItems);
    connect(&pocket, &DeskPocket::messageChanged, this, &PocketView::rebuildMessage);
    // The store may already hold items and a message from before this shelf existed, and no signal
    // will announce those.
    rebuildItems();
    rebuildMessage();
}

PocketView::~PocketView() = default;

// The label exists from construction on: rebuildItems() replaces it in the same call that deletes
// it.
QString PocketView::count() const
{
    return m_count->text();
}

QString PocketView::link() const
{
    return m_field->text();
}

void PocketView::setTargeted(bool targeted)
{
    if (targeted == m_targeted)
        return;
    m_targeted = targeted;
    m_dropArea->update();
}

// Does not compare with the earlier state, so asking for the pop-up again re-centres it and shows
// it anew. Hiding leaves the typed text alone.
void PocketView::setAddingLink(bool adding)
{
    m_addingLink = adding;
    if (!m_popover)
        return;
    if (!adding) {
        m_popover->hide();
        return;
    }
    // The size must be settled first, because centring uses it. The pop-up is a window of its own
    // and is placed in screen coordinates: with the shelf's centre at (500, 300) and a size of 320
    // by 160, its corner goes to (340, 220).
    m_popover->adjustSize();
    const QPoint centre = mapToGlobal(rect().center());
    m_popover->move(centre - QPoint(m_popover->width() / 2, m_popover->height() / 2));
    m_popover->show();
    m_field->setFocus();
}

// Reads the field again rather than relying on the button's state. If there is no usable link or
// no store, the text and the pop-up stay as they are. Clearing the field after a success also
// updates the Add button through textChanged.
void PocketView::addLink()
{
    const auto url = PocketInput::webURL(m_field->text());
    if (!url || !m_pocket)
        return;
    m_pocket->add(*url);
    m_field->clear();
    setAddingLink(false);
}

// Runs on every itemsChanged and builds the count and all cards afresh, so nothing may keep a
// pointer to a card across a change. With the store gone, the last display stays.
void PocketView::rebuildItems()
{
    if (!m_pocket)
        return;
    const auto& items = m_pocket->items();
    // Deleting the label also takes it out of the header, and the new one is appended after the
    // stretch, which keeps it at the right edge. On the first run the pointer is null and the
    // delete does nothing.
    delete m_count;
    m_count =
        new FittedLabel(QStringLiteral("%1/%2").arg(items.size()).arg(capacity), {10}, FittedLabel::Ink::secondary);
    m_count->setObjectName(QStringLiteral("pocket-count"));
    m_count->setMinimumWidth(m_count->sizeHint().width() + 2); // room for the last figure's overhang
    m_header->addWidget(m_count);
    clearLayout(*m_items);
    if (items.empty()) {
        auto* empty = new QWidget;
        empty->setObjectName(QStringLiteral("pocket-empty"));
        empty->setMinimumHeight(145);
        auto* stack = new QVBoxLayout(empty);
        stack->setSpacing(10);
        stack->addStretch(1);
        stack->addWidget(new InkText(QStringLiteral("tray.and.arrow.down"), {}, {30, QFont::ExtraLight},
                             InkText::Ink::accent, empty),
            0, Qt::AlignHCenter);
        stack->addWidget(
            new FittedLabel(QStringLiteral("Drop files or links here"), {15, QFont::Medium}), 0, Qt::AlignHCenter);
        // Two lines, each centred.
        auto* lines = new QVBoxLayout();
        lines->setSpacing(0);
        for (const QString& line : {QStringLiteral("Drag them out when you need them."),
                 QStringLiteral("Files stay in their original folders.")})
            lines->addWidget(new FittedLabel(line, {11}, FittedLabel::Ink::secondary), 0, Qt::AlignHCenter);
        stack->addLayout(lines);
        stack->addStretch(1);
        m_items->addWidget(empty);
    } else {
        // Equal stretch on both columns holds a lone card to half the width.
        auto* grid = new QGridLayout();
        grid->setHorizontalSpacing(8);
        grid->setVerticalSpacing(8);
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
        // Fills row by row: items 0, 1 and 2 land in (0, 0), (0, 1) and (1, 0).
        for (std::size_t i = 0; i < items.size(); ++i)
            grid->addWidget(new Card(*m_pocket, items[i], *this), int(i / 2), int(i % 2));
        m_items->addLayout(grid);
        // Takes up the spare height, so that a few cards stay at the top instead of spreading out.
        m_items->addStretch(1);
    }
    // Repaints the border, which changes between dashed and solid as the shelf empties or fills.
    m_dropArea->update();
}

// Replaces the line under the buttons. It is created on demand, so no space is taken up until the
// store has a message.
void PocketView::rebuildMessage()
{
    delete m_message;
    // Must be cleared before the early return, or the next call would delete the same label twice.
    m_message = nullptr;
    if (!m_pocket || !m_pocket->message())
        return;
    auto* line = new FittedLabel(*m_pocket->message(), {10}, FittedLabel::Ink::secondary, 2);
    line->setObjectName(QStringLiteral("pocket-message"));
    m_message = line;
    m_column->addWidget(line);
}

} // namespace vesk
