/*
 * Builds a card for every desk surface once, then shows or hides the cards as surfaces go on and
 * off the desk. The constructor makes the whole column and calls follow, which runs again at each
 * changed signal of the desk view and refreshes visibility, status texts and symbols. Clicks
 * change no card directly: they call the desk view, and the cards catch up when it signals a
 * change. The invitation and the note are never both shown, since they depend on whether the list
 * of active surfaces is empty.
 */
#include "app/mydesk/DeskSurfaceCards.h"

#include "app/bar/DesktopBarController.h"
#include "app/desktop-music/DesktopMusicController.h"
#include "app/desktop-music/DesktopMusicLayout.h"
#include "app/mydesk/DeskInspectorKit.h"
#include "app/mydesk/MyDeskView.h"
#include "app/notch/NotchLayouts.h"
#include "app/notch/QuickPanelController.h"
#include "app/pet/DeskCompanion.h"
#include "app/shell/VeskModel.h"
#include "shared/Json.h"
#include "shared/design/Accessibility.h"
#include "shared/design/ControlButton.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/Fonts.h"
#include "shared/design/SymbolButton.h"
#include "shared/design/Symbols.h"
#include "shared/design/ViewEnvironment.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vesk {

namespace {

ColorScheme schemeOf(const QWidget* view)
{
    return ViewEnvironment::of(view).scheme;
}

// A plain button over its own labels, pressable over its whole rectangle.
class CardButton final : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

protected:
    // Draws nothing, as the child labels paint themselves; the override is needed because
    // paintEvent is pure virtual in QAbstractButton.
    void paintEvent(QPaintEvent*) override {}
};

} // namespace

DeskSurfaceCards::DeskSurfaceCards(MyDeskView& desk, QWidget* parent) : QWidget(parent), m_desk(desk)
{
    setObjectName(QStringLiteral("desk-cards"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    QLabel* heading = deskKit::label(QStringLiteral("On your desk"), Fonts::font(14, QFont::DemiBold), false, this);
    markAsHeading(*heading);
    column->addWidget(heading);

    m_invitation = new DeskGround(14, this);
    m_invitation->setObjectName(QStringLiteral("desk-invitation"));
    auto* invite = new QVBoxLayout(m_invitation);
    invite->setContentsMargins(16, 16, 16, 16);
    invite->setSpacing(12);
    m_inviteSymbol = new QLabel(m_invitation);
    invite->addWidget(m_inviteSymbol);
    invite->addWidget(
        deskKit::label(QStringLiteral("A little more you."), Fonts::font(17, QFont::DemiBold), false, m_invitation));
    QLabel* start = deskKit::label(QStringLiteral("Start with a player, a useful bar or a little companion."),
        Fonts::font(13), true, m_invitation);
    start->setWordWrap(true);
    invite->addWidget(start);
    auto* explore = new ControlButton(QStringLiteral("Explore the Library"), false, false, m_invitation);
    explore->setObjectName(QStringLiteral("desk-explore-library"));
    connect(explore, &QAbstractButton::clicked, this, [this] { m_desk.add(); });
    invite->addWidget(explore, 0, Qt::AlignLeft);
    column->addWidget(m_invitation);

    // The order of allCases is the order of the cards from top to bottom. makeCard must run first,
    // because it stores the entry that at() looks up and would otherwise throw for.
    for (const DeskSurface surface : deskSurfaces::allCases) {
        makeCard(surface);
        column->addWidget(m_cards.at(surface).card);
    }
    column->addSpacing(3);
    m_note =
        deskKit::label(QStringLiteral("Select an item to edit it. \u00d7 removes it."), Fonts::font(12), true, this);
    m_note->setObjectName(QStringLiteral("desk-cards-note"));
    m_note->setWordWrap(true);
    column->addWidget(m_note);

    connect(&desk, &MyDeskView::changed, this, &DeskSurfaceCards::follow);
    // The cards are made with empty status texts and no symbols, so this first call fills them in
    // before any signal arrives.
    follow();
}

void DeskSurfaceCards::makeCard(DeskSurface surface)
{
    const QString raw = rawText(surface);
    const QString title = deskSurfaces::title(surface);
    auto* card = new DeskGround(12, this);
    card->setObjectName(QStringLiteral("desk-card-") + raw);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(11, 11, 11, 11);
    row->setSpacing(8);

    auto* select = new CardButton(card);
    select->setObjectName(QStringLiteral("desk-edit-") + raw);
    select->setAccessibleName(title);
    select->setCursor(Qt::PointingHandCursor);
    auto* label = new QHBoxLayout(select);
    label->setContentsMargins(0, 0, 0, 0);
    label->setSpacing(10);
    auto* symbol = new QLabel(select);
    symbol->setObjectName(QStringLiteral("desk-card-symbol"));
    symbol->setFixedWidth(22);
    symbol->setAlignment(Qt::AlignCenter);
    // The label carries its symbol's name so that follow can redraw the pixmap in the current
    // scheme's colour without looking the icon up again.
    symbol->setProperty("desk-symbol", deskSurfaces::icon(surface));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(5);
    QLabel* name = deskKit::label(title, Fonts::font(13, QFont::DemiBold), false, select);
    QLabel* status = deskKit::label({}, Fonts::font(11), true, select);
    status->setObjectName(QStringLiteral("desk-card-status"));
    texts->addWidget(name);
    texts->addWidget(status);
    label->addWidget(symbol);
    label->addLayout(texts, 1);
    // With the labels transparent to the mouse, events over them go to the button underneath,
    // which makes the whole area one target.
    for (QWidget* child : {static_cast<QWidget*>(symbol), static_cast<QWidget*>(name), static_cast<QWidget*>(status)})
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(select, &QAbstractButton::clicked, this, [this, surface] { m_desk.choose(surface); });

    auto* remove = new SymbolButton(QStringLiteral("xmark"),
        QStringLiteral("Remove ") + title + QStringLiteral(" from desk"), QSizeF(22, 22), 10, card);
    remove->setObjectName(QStringLiteral("desk-remove-") + raw);
    remove->setToolTip(QStringLiteral("Remove from your desk"));
    // Removing asks the desk view to switch the surface off; the card itself stays and is hidden
    // by follow once the active list no longer holds the surface.
    connect(remove, &QAbstractButton::clicked, this,
        [this, surface] { m_desk.perform([this, surface] { m_desk.switchSurface(surface, false); }); });
    row->addWidget(select, 1);
    row->addWidget(remove);
    m_cards[surface] = Card{card, status};
}

// Reads the owners at each call and caches nothing, so the text on a card is as fresh as the last
// follow.
QString DeskSurfaceCards::status(DeskSurface surface) const
{
    const QString instruments = QStringLiteral(" instruments");
    switch (surface) {
    case DeskSurface::notch:
        return QString::number(m_desk.panel().layouts().layout().modules().size()) + instruments;
    case DeskSurface::music:
        return title(m_desk.player().layout());
    case DeskSurface::bar:
        return QString::number(m_desk.panel().desktopBar().modules().size()) + instruments;
    case DeskSurface::pet:
        return m_desk.panel().pet().displayName();
    }
    return {};
}

void DeskSurfaceCards::follow()
{
    const auto on = m_desk.active();
    const ColorScheme scheme = schemeOf(this);
    m_invitation->setVisible(on.empty());
    m_note->setVisible(!on.empty());
    // A pixmap holds fixed colours, so it is made again here from the present finish and scheme.
    m_inviteSymbol->setPixmap(Symbols::pixmap(
        QStringLiteral("plus.circle"), Symbols::side(28), accent(m_desk.model().finish(), scheme), QFont::Light));
    for (auto& [surface, card] : m_cards) {
        // Cards of surfaces that are off are hidden, not deleted, so m_cards keeps an entry for
        // each surface and card() can look up any of them.
        card.card->setVisible(std::find(on.begin(), on.end(), surface) != on.end());
        // The text is cut to 150 pixels with an ellipsis at its end, so a long pet name cannot
        // widen the card; status() still gives it in full.
        card.status->setText(card.status->fontMetrics().elidedText(status(surface), Qt::ElideRight, 150));
        // The symbol labels of all cards share this object name, so the search starts from the one
        // card and not from the whole column.
        if (auto* symbol = card.card->findChild<QLabel*>(QStringLiteral("desk-card-symbol")))
            symbol->setPixmap(
                Symbols::pixmap(symbol->property("desk-symbol").toString(), 20, Finish::text(scheme), QFont::Light));
    }
}

} // namespace vesk
