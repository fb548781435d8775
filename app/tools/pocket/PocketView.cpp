/*
 * Draws Pocket as a shelf with a drop area, a two-column grid of cards, a row of buttons, a
 * message line and a pop-up for typing a link. The view holds no list of its own: user actions
 * call DeskPocket, and its entriesChanged and messageChanged signals lead back to updateEntries
 * and updateMessage. Cards are kept in m_cards by entry id and survive changes to the list around
 * them. Drops go through DropArea to DeskPocket::receive, while DragHandle resolves an entry and
 * drags its URL out. The pocket is held through QPointer and tested before use, since it may go
 * away first.
 */
#include "app/tools/pocket/PocketView.h"

#include "app/tools/sending/AirDropSender.h"
#include "app/tools/pocket/DeskPocket.h"
#include "app/tools/pocket/PocketInput.h"
#include "shared/FileError.h"
#include "shared/VeskError.h"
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
#include <set>

namespace vesk {

namespace {

// What the drop area takes: file URLs, URLs and text, whether or not they turn out usable.
bool offersSomething(const QMimeData* data)
{
    return data && (data->hasUrls() || data->hasText());
}

// The rounded ground that takes drops: highlighted while a drag it can take hovers over it.
class DropArea final : public QWidget {
public:
    // The highlight state lives in the view: drag events report through `targeted`, which calls
    // PocketView::setTargeted, and painting reads it back from m_shelf. The area is a child of the
    // view it refers to.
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
        // The dashed outline marks an empty Pocket, so the area has to be repainted when the list
        // becomes empty or stops being so; updateEntries does that. Dash lengths count in pen
        // widths.
        if (m_pocket && m_pocket->entries().empty())
            border.setDashPattern({4, 4});
        Shapes::strokeInsideRoundedRect(painter, frame, 11, border);
    }
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        // Qt sends neither moves nor the drop to a widget that does not accept the enter event, so
        // the offer is judged here, by its kind alone.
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
        // A drop ends the drag without a leave event, so the highlight has to be cleared here as
        // well.
        m_targeted(false);
        // Accepting means only that the kind of data was taken. The items are added on later
        // turns, and a refusal then shows in the message line.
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

// A card's content: the item's symbol, title and kind. It drags the resolved item out; a double
// click opens it.
class DragHandle final : public QWidget {
public:
    DragHandle(DeskPocket& pocket, QWidget* parent) : QWidget(parent), m_pocket(&pocket)
    {
        setObjectName(QStringLiteral("pocket-item"));
        setMinimumHeight(38);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        setCursor(Qt::OpenHandCursor);
        setToolTip(QStringLiteral("Drag to another app. Double-click to open."));
    }
    // Keeps a copy, so painting, opening and dragging do not depend on the store's list, which is
    // replaced as a whole on each change.
    void setEntry(const PocketEntry& entry)
    {
        m_entry = entry;
        setAccessibleName(entry.title);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Environment environment = ViewEnvironment::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double side = Symbols::side(19);
        const QRectF box(0, (height() - side) / 2, side, side);
        Symbols::draw(painter, m_entry.isFile() ? QStringLiteral("doc") : QStringLiteral("link"), box,
            accent(environment.finish, environment.scheme), QFont::Light);
        const double x = side + 9;
        const QFont titleFont = Fonts::font(12, QFont::Medium);
        const QFont kindFont = Fonts::font(9);
        const QFontMetricsF titleMetrics(titleFont);
        const QFontMetricsF kindMetrics(kindFont);
        // Centres the two lines and the gap of 3 between them as one block: in a height of 38,
        // with lines of 15 and 11, top is 4.5. drawText places text by its baseline, hence the
        // ascent added to each position.
        const double top = (height() - titleMetrics.height() - 3 - kindMetrics.height()) / 2;
        painter.setFont(titleFont);
        painter.setPen(Finish::text(environment.scheme));
        // Cutting in the middle keeps both ends of a long name, so a file's extension stays in
        // sight.
        painter.drawText(QPointF(x, top + titleMetrics.ascent()),
            titleMetrics.elidedText(m_entry.title, Qt::ElideMiddle, width() - x));
        painter.setFont(kindFont);
        painter.setPen(Finish::secondary(environment.scheme));
        painter.drawText(QPointF(x, top + titleMetrics.height() + 3 + kindMetrics.ascent()),
            m_entry.isFile() ? QStringLiteral("File · drag to use") : QStringLiteral("Link · drag to use"));
    }
    // m_start holds a value only while a press may still become a drag; without it mouseMoveEvent
    // does nothing.
    void mousePressEvent(QMouseEvent* event) override { m_start = event->position().toPoint(); }
    void mouseDoubleClickEvent(QMouseEvent*) override
    {
        // The second press of a double click arrives here instead of in mousePressEvent, so with
        // m_start empty it cannot begin a drag.
        m_start.reset();
        if (m_pocket)
            m_pocket->open(m_entry);
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        // The distance is the sum of both axes. With a start distance of 10, a move of 6 across
        // and 5 down makes 11 and starts the drag, while 4 and 5 make 9 and do not.
        if (!m_start || !m_pocket
            || (event->position().toPoint() - *m_start).manhattanLength() < QApplication::startDragDistance())
            return;
        drag();
    }
    void mouseReleaseEvent(QMouseEvent*) override { m_start.reset(); }

private:
    void drag()
    {
        QUrl url;
        try {
            // Resolving at drag time gives the place the file has now. It may also refresh the
            // stored entry, but the id stays, so updateEntries keeps this card.
            url = m_pocket->resolve(m_entry);
        } catch (const VeskError&) {
            return; // the card does not move; a later move tries again
        } catch (const FileError&) {
            return;
        }
        // Cleared before the drag loop starts, because the release that ends a drag may not reach
        // mouseReleaseEvent. The failures above return earlier and leave it set, which is what
        // lets a later move try again.
        m_start.reset();
        auto* data = new QMimeData;
        data->setUrls({url});
        // The drag takes over the mime data, and Qt disposes of the drag itself once it has ended.
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        const Environment environment = ViewEnvironment::of(this);
        drag->setPixmap(Symbols::pixmap(m_entry.isFile() ? QStringLiteral("doc.fill") : QStringLiteral("link"), 28,
            Finish::text(environment.scheme), QFont::Normal, devicePixelRatioF()));
        // Half of the size 28 asked for above, so the pointer holds the symbol by its middle.
        drag->setHotSpot(QPoint(14, 14));
        // The drag loop handles other events, so this widget may be deleted before exec returns.
        // From there on only local variables are used, and the pocket is tested again.
        QPointer<DeskPocket> pocket = m_pocket;
        emit pocket->draggingChanged(true);
        pocket->setMessage(QStringLiteral("Drag to another app to use this item."));
        // Runs its own loop until the drop or the cancel.
        const Qt::DropAction done = drag->exec(Qt::CopyAction);
        if (!pocket)
            return;
        emit pocket->draggingChanged(false);
        pocket->setMessage(done == Qt::CopyAction ? QStringLiteral("Copied. Your original stays where it is.")
                                                  : QStringLiteral("Kept in Pocket."));
    }

    QPointer<DeskPocket> m_pocket;
    PocketEntry m_entry;
    std::optional<QPoint> m_start;
};

} // namespace

// One item on its rounded surface, with its options menu. It is kept for its entry's id and told
// the entry again when the store changes.
class PocketView::Card final : public RoundedGround {
public:
    // The card starts without a parent and gets one when updateEntries adds it to the grid. Its
    // entry is empty until setEntry, which has to follow at once.
    Card(DeskPocket& pocket, PocketView& shelf) : RoundedGround(Role::surface, 9), m_pocket(&pocket)
    {
        setObjectName(QStringLiteral("pocket-card"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(9, 9, 9, 9);
        row->setSpacing(7);
        m_handle = new DragHandle(pocket, this);
        row->addWidget(m_handle, 1);

        m_options = new QToolButton(this);
        m_options->setObjectName(QStringLiteral("pocket-item-options"));
        m_options->setAutoRaise(true);
        m_options->setPopupMode(QToolButton::InstantPopup);
        m_options->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
        m_options->setFixedWidth(15);
        // The colours are read from the shelf because the card itself has no parent yet.
        const QColor ink = Finish::secondary(ViewEnvironment::of(&shelf).scheme);
        m_options->setIcon(QIcon(Symbols::pixmap(QStringLiteral("ellipsis"), 15, ink)));
        auto* menu = new QMenu(m_options);
        // The menu actions read m_entry when they are triggered, so one menu serves the card
        // through every later setEntry.
        menu->addAction(QStringLiteral("Open"), this, [this] {
            if (m_pocket)
                m_pocket->open(m_entry);
        });
        m_reveal = menu->addAction(QStringLiteral("Show in Folder"), this, [this] {
            if (m_pocket)
                m_pocket->open(m_entry, true);
        });
        QPointer<PocketView> view(&shelf);
        // One item takes the same path as the Send button, as a list of one. The braces copy the
        // entry, so the list does not depend on the card.
        menu->addAction(QStringLiteral("Send over Bluetooth…"), this, [this, view] {
            if (view)
                view->send({m_entry});
        });
        menu->addSeparator();
        menu->addAction(QStringLiteral("Remove from Pocket"), this, [this] {
            if (m_pocket)
                m_pocket->remove(m_entry.id);
        });
        m_options->setMenu(menu);
        row->addWidget(m_options, 0, Qt::AlignVCenter);
    }
    void setEntry(const PocketEntry& entry)
    {
        m_entry = entry;
        m_handle->setEntry(entry);
        m_options->setAccessibleName(QStringLiteral("Options for ") + entry.title);
        // A link has no folder to show, and opening it with `reveal` would only open the browser.
        m_reveal->setVisible(entry.isFile());
    }

private:
    QPointer<DeskPocket> m_pocket;
    PocketEntry m_entry;
    DragHandle* m_handle = nullptr;
    QToolButton* m_options = nullptr;
    QAction* m_reveal = nullptr;
};

// Builds the widgets from top to bottom, then connects to the pocket and fills them. updateEntries
// and updateMessage use the count, grid, send button and message line, so they may run only after
// all of those exist.
PocketView::PocketView(DeskPocket& pocket, AirDropSender* sender, QWidget* parent)
    : QWidget(parent), m_pocket(&pocket), m_sender(sender)
{
    setObjectName(QStringLiteral("pocket-shelf"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(11);

    auto* header = new QHBoxLayout();
    header->addWidget(
        new FittedLabel(QStringLiteral("A small place for what’s next."), {12}, FittedLabel::Ink::secondary));
    header->addStretch(1);
    m_count = new FittedLabel(QStringLiteral("0/20"), {10}, FittedLabel::Ink::secondary);
    m_count->setObjectName(QStringLiteral("pocket-count"));
    // The widest count, with room for the last figure's overhang, so the header does not move.
    m_count->setMinimumWidth(int(QFontMetricsF(Fonts::font(10)).horizontalAdvance(QStringLiteral("20/20"))) + 2);
    header->addWidget(m_count);
    column->addLayout(header);

    m_dropArea = new DropArea(
        *this, pocket, [this](bool on) { setTargeted(on); }, this);
    auto* areaLayout = new QVBoxLayout(m_dropArea);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(m_dropArea);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the width of the visible area, so the two columns share it and long lists
    // scroll only downwards.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Neither the viewport nor the content may paint a background, or they would cover the ground
    // and highlight that DropArea draws.
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    auto* items = new QVBoxLayout(content);
    items->setContentsMargins(2, 2, 2, 2);

    // Sits above the grid in the same column. updateEntries shows it just while there are no
    // cards, so the two do not compete for room.
    m_empty = new QWidget(content);
    m_empty->setObjectName(QStringLiteral("pocket-empty"));
    m_empty->setMinimumHeight(145);
    auto* stack = new QVBoxLayout(m_empty);
    stack->setSpacing(10);
    stack->addStretch(1);
    stack->addWidget(
        new InkText(QStringLiteral("tray.and.arrow.down"), {}, {30, QFont::ExtraLight}, InkText::Ink::accent, m_empty),
        0, Qt::AlignHCenter);
    stack->addWidget(
        new FittedLabel(QStringLiteral("Drop files or links here"), {15, QFont::Medium}), 0, Qt::AlignHCenter);
    // Two lines, each centred.
    auto* lines = new QVBoxLayout();
    lines->setSpacing(0);
    for (const QString& line :
        {QStringLiteral("Drag them out when you need them."), QStringLiteral("Files stay in their original folders.")})
        lines->addWidget(new FittedLabel(line, {11}, FittedLabel::Ink::secondary), 0, Qt::AlignHCenter);
    stack->addLayout(lines);
    stack->addStretch(1);
    items->addWidget(m_empty);

    m_grid = new QGridLayout();
    m_grid->setHorizontalSpacing(8);
    m_grid->setVerticalSpacing(8);
    // Equal stretch and equal minimum widths keep the columns alike, even when one title is far
    // longer than its neighbour's.
    m_grid->setColumnStretch(0, 1);
    m_grid->setColumnStretch(1, 1);
    m_grid->setColumnMinimumWidth(0, 10);
    m_grid->setColumnMinimumWidth(1, 10);
    items->addLayout(m_grid);
    items->addStretch(1);
    scroll->setWidget(content);
    content->setAutoFillBackground(false); // setWidget turned it on
    areaLayout->addWidget(scroll);
    column->addWidget(m_dropArea, 1);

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
    m_send = new ControlButton(QStringLiteral("Send"), false, true);
    m_send->setObjectName(QStringLiteral("pocket-airdrop-all"));
    m_send->setSymbol(QStringLiteral("dot.radiowaves.up.forward"));
    m_send->setToolTip(QStringLiteral("Send everything in Pocket over Bluetooth"));
    connect(m_send, &QAbstractButton::clicked, this, [this] {
        if (m_pocket)
            send(m_pocket->entries());
    });
    buttons->addWidget(m_send);
    buttons->addStretch(1);
    buttons->addWidget(
        new InkText(QStringLiteral("lock"), QStringLiteral("On this computer"), {10}, InkText::Ink::secondary, this));
    column->addLayout(buttons);

    m_message = new FittedLabel({}, {10}, FittedLabel::Ink::secondary, 2);
    m_message->setObjectName(QStringLiteral("pocket-message"));
    column->addWidget(m_message);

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
    // The Add button is enabled exactly while the text is a link webURL accepts. It runs once
    // below as well, since the empty field has sent no change yet.
    const auto follow = [this] { m_confirm->setEnabled(PocketInput::webURL(m_field->text()).has_value()); };
    connect(m_field, &QLineEdit::textChanged, this, follow);
    // Return does not go through the button, so its enabled state has to be asked for here.
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        if (m_confirm->isEnabled())
            addLink();
    });
    follow();

    connect(&pocket, &DeskPocket::entriesChanged, this, &PocketView::updateEntries);
    connect(&pocket, &DeskPocket::messageChanged, this, &PocketView::updateMessage);
    // The pocket loaded its list in its own constructor, before this view could listen, so the
    // first state is fetched by hand.
    updateEntries();
    updateMessage();
}

PocketView::~PocketView() = default;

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
    // Repeated reports of the same state cause no repaint.
    if (targeted == m_targeted)
        return;
    m_targeted = targeted;
    m_dropArea->update();
}

void PocketView::setAddingLink(bool adding)
{
    m_addingLink = adding;
    if (!m_popover)
        return;
    if (!adding) {
        m_popover->hide();
        return;
    }
    // The size must be settled before the move, which uses it for centring: with a width of 320
    // and a centre at 500, the left edge lands at 340. The pop-up is a window of its own, so the
    // centre is given in screen coordinates.
    m_popover->adjustSize();
    const QPoint centre = mapToGlobal(rect().center());
    m_popover->move(centre - QPoint(m_popover->width() / 2, m_popover->height() / 2));
    m_popover->show();
    m_field->setFocus();
}

// Reached from the Add button and from Return. The text is parsed again here, so the method does
// not rely on the button's state.
void PocketView::addLink()
{
    const auto url = PocketInput::webURL(m_field->text());
    if (!url || !m_pocket || !m_pocket->add(*url))
        return; // a refusal stays open; the message line says why
    // Only an accepted link empties the field. Clearing it also disables the Add button through
    // textChanged, ready for the next opening.
    m_field->clear();
    setAddingLink(false);
}

// Brings the shelf in line with the store in three steps: drop the cards whose ids are gone, take
// the rest out of the grid, then place a card for each entry. It can run at any time and depends
// on no earlier state but m_cards.
void PocketView::updateEntries()
{
    if (!m_pocket)
        return;
    const auto& entries = m_pocket->entries();
    m_count->setText(QStringLiteral("%1/%2").arg(entries.size()).arg(DeskPocket::limit));
    m_empty->setVisible(entries.empty());
    m_send->setVisible(!entries.empty());

    std::set<QUuid> held;
    for (const PocketEntry& entry : entries)
        held.insert(entry.id);
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (held.contains(it->first)) {
            ++it;
            continue;
        }
        m_grid->removeWidget(it->second);
        // The change may come from this card's own menu, whose action is still running, so the
        // card is hidden now and deleted once control is back in the event loop. It leaves m_cards
        // at once and is not placed again.
        it->second->hide();
        it->second->deleteLater();
        it = m_cards.erase(it);
    }
    // Cards stay with their ids and are placed again in the store's order.
    for (auto& [id, card] : m_cards)
        m_grid->removeWidget(card);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // A new id makes the map insert a null pointer; `card` refers to that slot, so the
        // assignment below also stores the new card.
        Card*& card = m_cards[entries[i].id];
        if (!card)
            card = new Card(*m_pocket, *this);
        card->setEntry(entries[i]);
        // Fills row by row, two to a row: index 5 goes to row 2, column 1.
        m_grid->addWidget(card, int(i / 2), int(i % 2));
        card->show();
    }
    m_dropArea->update();
}

void PocketView::updateMessage()
{
    // The line stays hidden until the first message. With the pocket gone it is hidden as well.
    const bool shown = m_pocket && m_pocket->message();
    if (shown)
        m_message->setText(*m_pocket->message());
    m_message->setVisible(shown);
}

// Turns the entries into URLs and hands them to the sender in one call.
void PocketView::send(const std::vector<PocketEntry>& entries)
{
    if (!m_pocket)
        return;
    std::vector<QUrl> urls;
    for (const PocketEntry& entry : entries) {
        // An entry that cannot be resolved is left out and the others are still sent.
        try {
            urls.push_back(m_pocket->resolve(entry));
        } catch (const VeskError&) {
        } catch (const FileError&) {}
    }
    // No sender at all and a sender that declines both end in the same message.
    if (!m_sender || !m_sender->send(urls))
        m_pocket->setMessage(QStringLiteral(
            "Bluetooth sending isn’t available. Turn on Bluetooth and pair a device that receives files."));
}

} // namespace vesk
