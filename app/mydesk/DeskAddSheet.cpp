/*
 * Lets the user pick where a Library item goes, and for the music player also a style, then
 * carries that out as one step of the edit history. Choosing a card changes just the sheet's own
 * `m_destination` or `m_layout`; the desk stays untouched until `apply` runs `change`. `refresh`
 * derives what is shown from those two fields and the live state of the panel and player, so both
 * setters and the connected signals end there. After confirming, the sheet emits `dismiss` and
 * then `added` with the surface to edit.
 */
#include "app/mydesk/DeskAddSheet.h"

#include "app/bar/DesktopBarController.h"
#include "app/desk/DeskWindowPlacement.h"
#include "app/desktop-music/DesktopMusicController.h"
#include "app/desktop-music/DesktopMusicStore.h"
#include "app/music/MusicPresentationPreview.h"
#include "app/mydesk/DeskEditHistory.h"
#include "app/notch/NotchLayouts.h"
#include "app/notch/QuickPanelController.h"
#include "app/pet/DeskCompanion.h"
#include "app/shell/VeskModel.h"
#include "platform/screens/Screens.h"
#include "shared/design/Accessibility.h"
#include "shared/design/ControlButton.h"
#include "shared/design/Divider.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/FittedLabel.h"
#include "shared/design/InkText.h"
#include "shared/design/RoundedGround.h"
#include "shared/design/Shapes.h"
#include "shared/design/ViewEnvironment.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

namespace vesk {

namespace {

using D = DeskAddDestination;
using I = DeskLibraryItem;

template <typename List, typename Value>
bool holds(const List& list, const Value& value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// A card-like choice: the surface with continuous corners, bordered in the accent while chosen,
// else in line. Its labels are its children; the whole card takes clicks.
class ChoiceButton : public QAbstractButton {
public:
    ChoiceButton(double radius, double chosenBorder, QWidget* parent)
        : QAbstractButton(parent), m_radius(radius), m_chosenBorder(chosenBorder)
    {
        setCheckable(true);
        setAutoExclusive(false);
        setCursor(Qt::PointingHandCursor);
    }

    // Checked is the selected trait assistive tools read; the owner sets it.
    void setChosen(bool chosen)
    {
        setChecked(chosen);
        update();
    }
    // A click on a checkable button would normally flip its checked state. Doing nothing here
    // leaves that to `setChosen`, so clicking the chosen card again doesn't clear it; `clicked` is
    // still emitted.
    void nextCheckState() override {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Environment environment = ViewEnvironment::of(this);
        painter.fillPath(Shapes::continuousRoundedRect(rect(), m_radius), Finish::surface(environment.scheme));
        const bool chosen = isChecked();
        // The stroke is drawn after the fill and inside the outline, so a thicker chosen border
        // doesn't get cut off at the widget's edge.
        Shapes::strokeInsideRoundedRect(painter, rect(), m_radius,
            Shapes::borderPen(
                chosen ? accent(environment.finish, environment.scheme) : Finish::line(environment.scheme),
                chosen ? m_chosenBorder : 1));
    }

private:
    double m_radius;
    double m_chosenBorder;
};

// Labels inside a button let its clicks through.
void letClicksThrough(QWidget& button)
{
    // `findChildren` is recursive and sees just what exists now, so this has to run after a card's
    // labels and previews are added. A child added later would take the clicks meant for its card.
    for (QWidget* child : button.findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

} // namespace

// Items with a choice of places get the taller sheet. With two places and 600 points of visible
// height the result is min(590, 510) = 510; with 700 it stays 590. `leastHeight` is applied last,
// so it wins even where the screen is too low for it.
double DeskAddSheet::sheetHeight(DeskLibraryItem item, std::optional<double> visibleHeight)
{
    double height = deskLibrary::destinations(item).size() >= 2 ? 590 : 470;
    if (visibleHeight)
        height = std::min(height, *visibleHeight - 90);
    return std::max(height, leastHeight);
}

// Picks the card selected at the start. Music prefers the first place where it isn't active yet,
// and the last place once it is active in all of them. Other items start at their first active
// place, so that it can be edited, or at their first place if none is active. The item needs at
// least one destination, since `front` and `back` are taken without a check.
DeskAddDestination DeskAddSheet::initialDestination(
    DeskLibraryItem item, const QuickPanelController& panel, const DesktopMusicController& player)
{
    const auto places = deskLibrary::destinations(item);
    if (item == I::music) {
        for (const D place : places)
            if (!deskLibrary::isActive(item, place, panel, player))
                return place;
        return places.back();
    }
    const auto active = deskLibrary::activeDestinations(item, panel, player);
    return active.empty() ? places.front() : active.front();
}

DeskAddSheet::DeskAddSheet(DeskLibraryItem item, VeskModel& model, QuickPanelController& panel,
    DesktopMusicController& player, DeskEditHistory& history, platform::screens::Screens& screens, QWidget* parent)
    : QWidget(parent),
      m_item(item),
      m_model(model),
      m_panel(panel),
      m_player(player),
      m_history(history),
      m_screens(screens),
      m_destination(initialDestination(item, panel, player)),
      m_layout(player.layout())
{
    setObjectName(QStringLiteral("desk-add-sheet"));
    markAsGroup(*this);
    setAutoFillBackground(false);
    const auto main = screens.mainScreen();
    // The size is fixed once from the main screen as it is now; with no main screen the height has
    // no upper limit but the item's own. Longer content scrolls in the middle, while the header
    // and footer stay in place.
    setFixedSize(int(sheetWidth),
        int(sheetHeight(item, main ? std::optional<double>(main->visibleFrame.height()) : std::nullopt)));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(26, 26, 26, 26);
    column->setSpacing(20);

    // The header.
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    m_symbol = new InkText(deskLibrary::icon(item), {}, TextStyle{26, QFont::Light}, InkText::Ink::accent, this);
    m_symbol->setFixedSize(34, 34);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    auto* title = new FittedLabel(deskLibrary::title(item),
        TextStyle{25, QFont::DemiBold, Fonts::Design::standard, -0.6}, FittedLabel::Ink::primary, 1, this);
    title->setObjectName(QStringLiteral("desk-add-title"));
    titles->addWidget(title);
    titles->addWidget(new FittedLabel(deskLibrary::copy(item), TextStyle{13}, FittedLabel::Ink::secondary, 2, this));
    header->addWidget(m_symbol, 0, Qt::AlignTop);
    header->addLayout(titles, 1);
    column->addLayout(header);
    column->addWidget(new Divider(this));

    // The scrolled middle.
    auto* scroller = new QScrollArea(this);
    scroller->setObjectName(QStringLiteral("desk-add-scroller"));
    scroller->setFrameShape(QFrame::NoFrame);
    // The body is resized to the viewport's width, so labels fit themselves to it and the
    // horizontal bar can stay off.
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget;
    body->setAutoFillBackground(false);
    auto* content = new QVBoxLayout(body);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(18);

    const auto places = deskLibrary::destinations(item);
    // With a single place there is nothing to choose. No cards are made, `m_destinations` stays
    // empty, and the loop over it in `refresh` does nothing.
    if (places.size() >= 2) {
        content->addWidget(new FittedLabel(QStringLiteral("Where would you like it?"), TextStyle{15, QFont::DemiBold},
            FittedLabel::Ink::primary, 1, body));
        auto* grid = new QGridLayout;
        grid->setHorizontalSpacing(10);
        grid->setVerticalSpacing(10);
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
        int index = 0;
        for (const D place : places) {
            auto* button = new ChoiceButton(10, 1, body);
            button->setObjectName(QStringLiteral("desk-add-to-") + rawText(place));
            button->setAccessibleName(deskDestinations::title(place));
            button->setFixedHeight(68);
            // An explicit minimum replaces the one the layout would derive from the labels, so a
            // long text can't widen its column and both columns stay equal.
            button->setMinimumWidth(10);
            auto* row = new QHBoxLayout(button);
            row->setContentsMargins(12, 12, 12, 12);
            row->setSpacing(10);
            auto* symbol = new InkText(deskDestinations::icon(place), {}, TextStyle{17}, InkText::Ink::primary, button);
            symbol->setFixedSize(22, 22);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(4);
            texts->addWidget(new FittedLabel(
                deskDestinations::title(place), TextStyle{13, QFont::DemiBold}, FittedLabel::Ink::primary, 1, button));
            // Left empty because its text depends on whether the place is active. `refresh` finds
            // it, and the mark below, by object name, so the names must match those used there.
            auto* detail = new FittedLabel({}, TextStyle{11}, FittedLabel::Ink::secondary, 2, button);
            detail->setObjectName(QStringLiteral("desk-add-to-detail"));
            texts->addWidget(detail);
            auto* mark = new InkText({}, {}, TextStyle{15}, InkText::Ink::secondary, button);
            mark->setObjectName(QStringLiteral("desk-add-to-mark"));
            mark->setFixedSize(18, 18);
            row->addWidget(symbol);
            row->addLayout(texts, 1);
            row->addWidget(mark);
            letClicksThrough(*button);
            connect(button, &QAbstractButton::clicked, this, [this, place] { setDestination(place); });
            // Cards fill two columns row by row: index 2, the third place, lands in row 1, column
            // 0.
            grid->addWidget(button, index / 2, index % 2);
            m_destinations[place] = button;
            ++index;
        }
        content->addLayout(grid);
    }

    // The widget guide.
    m_guide = new RoundedGround(RoundedGround::Role::surface, 14, body);
    m_guide->setObjectName(QStringLiteral("native-widget-guide"));
    markAsGroup(*m_guide);
    auto* guide = new QVBoxLayout(m_guide);
    guide->setContentsMargins(18, 18, 18, 18);
    guide->setSpacing(12);
    guide->addWidget(new FittedLabel(QStringLiteral("Add it with the widget host"), TextStyle{18, QFont::DemiBold},
        FittedLabel::Ink::primary, 1, m_guide));
    auto* steps = new QVBoxLayout;
    steps->setSpacing(5);
    for (const QString& step : {QStringLiteral("1. Open Tallowmere Widgets from your applications menu."),
             QStringLiteral("2. Pick a widget and a size."), QStringLiteral("3. Choose Add to Desktop.")})
        steps->addWidget(new FittedLabel(step, TextStyle{14}, FittedLabel::Ink::primary, 2, m_guide));
    guide->addLayout(steps);
    guide->addWidget(new FittedLabel(
        QStringLiteral("Music and Sound buttons work directly. The widget host decides when widget visuals refresh; "
                       "continuous waveform animation is available in Live Music and the notch."),
        TextStyle{12}, FittedLabel::Ink::secondary, 3, m_guide));
    content->addWidget(m_guide);

    // The player styles.
    m_stylesBlock = new QWidget(body);
    m_stylesBlock->setObjectName(QStringLiteral("desk-add-styles"));
    auto* styles = new QVBoxLayout(m_stylesBlock);
    styles->setContentsMargins(0, 0, 0, 0);
    styles->setSpacing(10);
    styles->addWidget(new FittedLabel(QStringLiteral("Choose your player"), TextStyle{15, QFont::DemiBold},
        FittedLabel::Ink::primary, 1, m_stylesBlock));
    auto* styleRow = new QHBoxLayout;
    styleRow->setSpacing(10);
    for (const DesktopMusicLayout style : desktopMusicLayouts::presentations) {
        auto* button = new ChoiceButton(12, 1.5, m_stylesBlock);
        button->setObjectName(QStringLiteral("desk-add-style-") + rawText(style));
        button->setAccessibleName(vesk::title(style));
        auto* label = new QVBoxLayout(button);
        label->setContentsMargins(10, 10, 10, 10);
        label->setSpacing(10);
        auto* preview = new MusicPresentationPreview(model.services(), style, button);
        preview->setFixedHeight(76);
        label->addWidget(preview);
        label->addWidget(
            new FittedLabel(vesk::title(style), TextStyle{12, QFont::Medium}, FittedLabel::Ink::primary, 1, button), 0,
            Qt::AlignHCenter);
        letClicksThrough(*button);
        // Picking a style changes the sheet's `m_layout` and leaves the player as it is, so Cancel
        // has nothing to undo.
        connect(button, &QAbstractButton::clicked, this, [this, style] { setLayout(style); });
        styleRow->addWidget(button, 1);
        m_styles[style] = button;
    }
    styles->addLayout(styleRow);
    styles->addWidget(new FittedLabel(
        QStringLiteral("Live animation belongs to this desktop player. Music connection is optional until you play."),
        TextStyle{12}, FittedLabel::Ink::secondary, 2, m_stylesBlock));
    content->addWidget(m_stylesBlock);

    // The destination card.
    m_card = new RoundedGround(RoundedGround::Role::surface, 14, body);
    m_card->setObjectName(QStringLiteral("desk-add-card"));
    auto* card = new QHBoxLayout(m_card);
    card->setContentsMargins(22, 22, 22, 22);
    card->setSpacing(18);
    m_cardSymbol = new InkText({}, {}, TextStyle{42, QFont::ExtraLight}, InkText::Ink::primary, m_card);
    m_cardSymbol->setFixedSize(76, 48);
    auto* cardTexts = new QVBoxLayout;
    cardTexts->setSpacing(7);
    m_cardTitle = new FittedLabel({}, TextStyle{18, QFont::DemiBold}, FittedLabel::Ink::primary, 1, m_card);
    m_cardDetail = new FittedLabel({}, TextStyle{13}, FittedLabel::Ink::secondary, 2, m_card);
    m_cardNote = new FittedLabel({}, TextStyle{12}, FittedLabel::Ink::secondary, 2, m_card);
    m_cardNote->setObjectName(QStringLiteral("desk-add-card-note"));
    cardTexts->addWidget(m_cardTitle);
    cardTexts->addWidget(m_cardDetail);
    cardTexts->addWidget(m_cardNote);
    card->addWidget(m_cardSymbol, 0, Qt::AlignVCenter);
    card->addLayout(cardTexts, 1);
    content->addWidget(m_card);
    content->addStretch(1);
    scroller->setWidget(body);
    // The scroller makes its content opaque; the sheet's ground shows through instead.
    body->setAutoFillBackground(false);
    column->addWidget(scroller, 1);
    column->addWidget(new Divider(this));

    // The footer.
    auto* footer = new QHBoxLayout;
    footer->setSpacing(10);
    m_cancel = new ControlButton(QStringLiteral("Cancel"), false, false, this);
    m_cancel->setObjectName(QStringLiteral("desk-add-cancel"));
    m_update = new ControlButton(QStringLiteral("Update widget readings"), false, false, this);
    m_update->setObjectName(QStringLiteral("desk-add-update-widgets"));
    m_done = new ControlButton(QStringLiteral("Done"), true, false, this);
    m_done->setObjectName(QStringLiteral("desk-add-done"));
    m_confirm = new ControlButton({}, true, false, this);
    m_confirm->setObjectName(QStringLiteral("desk-add-confirm"));
    footer->addWidget(m_cancel);
    footer->addStretch(1);
    footer->addWidget(m_update);
    footer->addWidget(m_done);
    footer->addWidget(m_confirm);
    column->addLayout(footer);
    // Cancel and Done are forwarded straight to the `dismiss` signal; the sheet doesn't hide or
    // delete itself.
    connect(m_cancel, &QAbstractButton::clicked, this, &DeskAddSheet::dismiss);
    connect(m_update, &QAbstractButton::clicked, this, [this] { m_model.publish(true, true); });
    connect(m_done, &QAbstractButton::clicked, this, &DeskAddSheet::dismiss);
    connect(m_confirm, &QAbstractButton::clicked, this, &DeskAddSheet::apply);

    // Return takes the default button, Escape cancels.
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        // `refresh` keeps one of these two buttons visible: Done for the widget host, the confirm
        // button for the other places. Going through `click` makes the key behave like the mouse.
        // Return and the keypad's Enter are separate keys in Qt, hence two shortcuts.
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (m_confirm->isVisible())
                m_confirm->click();
            else if (m_done->isVisible())
                m_done->click();
        });
    }
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &DeskAddSheet::dismiss);

    // Each of these signals can change whether a place counts as active or which style the player
    // has, and with that the cards, the note and the confirm text. They keep an open sheet right
    // when the desk is changed elsewhere.
    const auto desk = [this] { refresh(); };
    connect(&panel, &QuickPanelController::showsNotchTabChanged, this, desk);
    connect(&panel.layouts(), &NotchLayouts::layoutChanged, this, desk);
    connect(&player, &DesktopMusicController::enabledChanged, this, desk);
    connect(&player, &DesktopMusicController::layoutChanged, this, desk);
    connect(&panel.desktopBar(), &DesktopBarController::configurationChanged, this, desk);
    connect(&panel.pet(), &DeskCompanion::enabledChanged, this, desk);
    refresh();
}

DeskAddSheet::~DeskAddSheet() = default;

// Ignores the current destination and places this item doesn't offer, so `m_destination` stays
// within the item's list.
void DeskAddSheet::setDestination(DeskAddDestination destination)
{
    if (destination == m_destination || !holds(deskLibrary::destinations(m_item), destination))
        return;
    m_destination = destination;
    refresh();
}

void DeskAddSheet::setLayout(DesktopMusicLayout layout)
{
    if (layout == m_layout)
        return;
    m_layout = layout;
    refresh();
}

bool DeskAddSheet::active(DeskAddDestination destination) const
{
    return deskLibrary::isActive(m_item, destination, m_panel, m_player);
}

// Names what `apply` will do, or gives nothing for the widget host, where the sheet has no change
// to make. An active desktop player reads "Edit player" until another style is picked, then "Apply
// style"; an active notch reads "Edit Notch". When inactive, the notch, bar and pet items and the
// desktop player read "Add to my desk", while music bound for the notch reads "Add to Notch".
std::optional<QString> DeskAddSheet::confirmText() const
{
    if (m_destination == D::widgets)
        return std::nullopt;
    const QString place = deskDestinations::title(m_destination);
    if (active(m_destination)) {
        if (m_destination == D::desktop)
            return m_layout == m_player.layout() ? QStringLiteral("Edit player") : QStringLiteral("Apply style");
        return QStringLiteral("Edit ") + place;
    }
    if (m_item == I::notch || m_item == I::bar || m_item == I::pet || m_destination == D::desktop)
        return QStringLiteral("Add to my desk");
    return QStringLiteral("Add to ") + place;
}

void DeskAddSheet::apply()
{
    if (m_destination == D::widgets)
        return;
    const D chosen = m_destination;
    // An active place needs a change only when it is the desktop player with another style.
    // Otherwise the button means "edit", and skipping `perform` keeps an empty step out of the
    // history.
    const bool needed = !active(chosen) || (chosen == D::desktop && m_layout != m_player.layout());
    if (needed)
        m_history.perform(m_panel, [this] { change(); });
    // The sheet must outlive this emit, because `added` is emitted from it next. A handler that
    // disposes of it should use `deleteLater` rather than delete it at once.
    emit dismiss();
    if (const auto surface = deskDestinations::surface(chosen))
        emit added(*surface);
}

// Prefers the screen that `DeskWindowPlacement` names and falls back to the main one. The result
// can still be empty, and callers then skip placement.
std::optional<platform::screens::Screen> DeskAddSheet::deskScreen() const
{
    if (auto screen = DeskWindowPlacement::screen(m_screens))
        return screen;
    return m_screens.mainScreen();
}

// Carries out the choice on the panel or player. `apply` runs it inside the history's `perform`,
// so adding a module, enabling and placing count together as one step.
void DeskAddSheet::change()
{
    switch (m_destination) {
    case D::notch:
        // `toggleModule` would take out a module that is already there, so it is called just for a
        // missing one. An item with no module of its own skips this and simply turns the notch on.
        if (const auto module = deskLibrary::module(m_item);
            module && !holds(m_panel.layouts().layout().modules(), *module))
            m_panel.layouts().toggleModule(*module);
        m_panel.setNotchEnabled(true);
        return;
    case D::bar: {
        DesktopBarController& bar = m_panel.desktopBar();
        if (const auto module = deskLibrary::barModule(m_item); module && !holds(bar.modules(), *module))
            bar.toggle(*module);
        // Read before `setEnabled`, which would make it true. A bar that was already on keeps its
        // position; the placement below is for one that has just been turned on.
        const bool wasOn = bar.enabled();
        bar.setEnabled(true);
        if (wasOn)
            return;
        const auto screen = deskScreen();
        if (!screen)
            return;
        // A bar that would stand off this screen comes to its bottom, centred, 18 points up.
        const Rect frame = bar.frameOnDesk(*screen);
        if (!frame.intersects(screen->frame)) {
            // For a visible frame from x = 0 to 1440 and a bar 600 wide, the left edge goes to 720
            // - 300 = 420. Using the visible frame rather than the full one keeps the bar out of
            // areas the screen reserves.
            const Rect& visible = screen->visibleFrame;
            bar.place(Point{visible.midX() - frame.width() / 2, visible.minY() + 18}, *screen);
        }
        return;
    }
    case D::pet:
        m_panel.pet().setEnabled(true);
        return;
    case D::desktop: {
        const bool wasOn = m_player.enabled();
        // The style and any first position are set before `setEnabled`, so the player is turned on
        // with both already in place.
        m_player.setLayout(m_layout);
        // A stored position is kept. A player that was off and has none goes 24 points in from the
        // visible frame's left and bottom: a frame starting at (0, 40) gives (24, 64).
        if (!wasOn && !m_player.store().read<QString>(DesktopMusicStore::Key::position)) {
            if (const auto screen = deskScreen()) {
                const Rect& visible = screen->visibleFrame;
                m_player.placeOnDesk(Point{visible.minX() + 24, visible.minY() + 24}, *screen);
            }
        }
        m_player.setEnabled(true);
        return;
    }
    case D::widgets:
        return;
    }
}

// Brings the whole sheet in line with the two chosen fields and the live desk. It changes nothing
// outside the sheet and can be called as often as needed.
void DeskAddSheet::refresh()
{
    const Environment environment = ViewEnvironment::of(this);
    m_symbol->setColor(accent(m_model.finish(), environment.scheme));
    for (auto& [place, button] : m_destinations) {
        const bool chosen = place == m_destination;
        // The cast holds because the constructor puts nothing but `ChoiceButton` objects into
        // `m_destinations` and `m_styles`; other button types must not be added to either.
        static_cast<ChoiceButton*>(button)->setChosen(chosen);
        const bool here = active(place);
        const QString line = here ? QStringLiteral("Active \u00b7 edit existing") : deskDestinations::detail(place);
        // The cards share the same child names, so the search starts at the card itself to find
        // its own label.
        if (auto* detail = button->findChild<FittedLabel*>(QStringLiteral("desk-add-to-detail"))) {
            detail->setText(line);
            detail->setColor(here ? std::optional<QColor>(accent(m_model.finish(), environment.scheme)) : std::nullopt);
        }
        if (auto* mark = button->findChild<InkText*>(QStringLiteral("desk-add-to-mark"))) {
            mark->setSymbol(chosen ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"));
            mark->setColor(chosen ? std::optional<QColor>(accent(m_model.finish(), environment.scheme)) : std::nullopt);
        }
        // Repeats the detail line for assistive tools, since the card's accessible name holds just
        // the place's title.
        button->setAccessibleDescription(line);
    }
    for (auto& [style, button] : m_styles)
        static_cast<ChoiceButton*>(button)->setChosen(style == m_layout);

    const bool widgets = m_destination == D::widgets;
    const bool styles = m_item == I::music && m_destination == D::desktop;
    // One of the three blocks shows at a time: the guide for the widget host, the styles for music
    // on the desktop, the card for the rest. Music bound for the notch therefore gets the card.
    m_guide->setVisible(widgets);
    m_stylesBlock->setVisible(styles);
    m_card->setVisible(!widgets && !styles);
    const bool here = active(m_destination);
    m_cardSymbol->setSymbol(deskDestinations::icon(m_destination));
    m_cardTitle->setText(deskDestinations::title(m_destination));
    m_cardDetail->setText(deskDestinations::detail(m_destination));
    m_cardNote->setText(here ? QStringLiteral("Already active. Open its editor to make changes.")
                             : QStringLiteral("You can change its size, appearance and placement in My Desk."));

    // When the widget host is the item's sole place, Done is enough, as both buttons just dismiss.
    // With more places Cancel stays, so the footer keeps it as the user moves between cards.
    m_cancel->setVisible(!(widgets && deskLibrary::destinations(m_item).size() < 2));
    m_update->setVisible(widgets);
    m_done->setVisible(widgets);
    const auto confirm = confirmText();
    m_confirm->setVisible(confirm.has_value());
    if (confirm)
        m_confirm->setText(*confirm);
    update();
}

void DeskAddSheet::paintEvent(QPaintEvent*)
{
    // The sheet and its scroller don't fill their own backgrounds, so this is the ground seen
    // behind everything.
    QPainter(this).fillRect(rect(), Finish::base(ViewEnvironment::of(this).scheme));
}

void DeskAddSheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // None of the connected signals reports a new finish or colour scheme, so both are read again
    // each time the sheet is shown.
    refresh();
}

} // namespace vesk
