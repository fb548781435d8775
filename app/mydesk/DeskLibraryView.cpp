/*
 * Builds the Library page once and then keeps it in step with the desk. The constructor lays out
 * the search, the filter, two grids of entries, a widget card, a row of tools and an empty state;
 * refresh() decides which of them show and what they say. A change in the search, the filter or
 * the state of the panel, player, bar or pet leads to refresh(), which asks matches() and
 * locations() afresh and rewrites the entries that match. Clicks on entries don't alter the desk
 * here: they emit choose, edit or open.
 */
#include "app/mydesk/DeskLibraryView.h"

#include "app/bar/DesktopBarController.h"
#include "app/desktop-music/DesktopMusicController.h"
#include "app/mydesk/DeskPlayerStylePreview.h"
#include "app/notch/NotchCommands.h"
#include "app/notch/NotchLayouts.h"
#include "app/notch/QuickPanelController.h"
#include "app/panel/PanelServices.h"
#include "app/pet/CompanionArtwork.h"
#include "app/pet/DeskCompanion.h"
#include "app/pet/PetPersonality.h"
#include "app/shell/VeskModel.h"
#include "shared/design/Accessibility.h"
#include "shared/design/ControlButton.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/FittedLabel.h"
#include "shared/design/InkText.h"
#include "shared/design/RoundedGround.h"
#include "shared/design/SegmentedControl.h"
#include "shared/design/Shapes.h"
#include "shared/design/SymbolButton.h"
#include "shared/design/Symbols.h"
#include "shared/design/TelvarMark.h"
#include "shared/design/ViewEnvironment.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace vesk {

namespace {

using I = DeskLibraryItem;

// Looked up at paint time. The grounds below keep no copy of the scheme, so a repaint is all they
// need to pick up another one.
ColorScheme schemeOf(const QWidget* view)
{
    return ViewEnvironment::of(view).scheme;
}

// A button drawn by the views it holds; its whole rectangle takes clicks.
class BareButton final : public QAbstractButton {
public:
    explicit BareButton(QWidget* parent = nullptr) : QAbstractButton(parent) { setCursor(Qt::PointingHandCursor); }

protected:
    // QAbstractButton leaves paintEvent pure virtual, so an override has to exist; it stays empty
    // because the child views do the drawing.
    void paintEvent(QPaintEvent*) override {}
};

// The ground of an essentials card: the surface fading to the base, bordered in line.
class CardGround final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = schemeOf(this);
        const QRectF frame = rect();
        // The gradient is rebuilt from the current rectangle, so it spans the card from corner to
        // corner at whatever size the layout gives it.
        QLinearGradient fill(frame.topLeft(), frame.bottomRight());
        fill.setColorAt(0, Finish::surface(scheme));
        fill.setColorAt(1, Finish::base(scheme));
        painter.fillPath(Shapes::continuousRoundedRect(frame, 16), fill);
        Shapes::strokeInsideRoundedRect(painter, frame, 16, Shapes::borderPen(Finish::line(scheme), 1));
    }
};

// A card drawn only as its 1-point border in line.
class OutlineGround final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Shapes::strokeInsideRoundedRect(painter, rect(), 14, Shapes::borderPen(Finish::line(schemeOf(this)), 1));
    }
};

// The notch's and the bar's miniatures on their grey square.
class Miniature final : public QWidget {
public:
    // The model is held by reference and has to outlive the miniature. An item other than the
    // notch is drawn as the bar.
    Miniature(I item, VeskModel& model, QWidget* parent) : QWidget(parent), m_item(item), m_model(model) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF frame = rect();
        QLinearGradient fill(frame.topLeft(), frame.bottomRight());
        fill.setColorAt(0, VeskFinishColors::gray());
        fill.setColorAt(1, Finish::grey(0.08));
        painter.fillPath(Shapes::continuousRoundedRect(frame, 13), fill);
        // Read on each paint, which is why a change of finish needs no more than an update().
        const QColor mark = signal(m_model.finish());
        const QColor silver = VeskFinishColors::silver();
        if (m_item == I::notch) {
            // Two 10-point symbols and the 11-point mark, 9 apart, 10 in from each side.
            const double side = Symbols::side(10);
            // With a side of 12, say, the width is 20 + 11 + 2 * 21 = 73. The mark then starts 10
            // in, the symbols at 30 and 51, and the last one ends at 63, which leaves 10 on the
            // right.
            const double width = 20 + 11 + 2 * (9 + side);
            const QRectF notch(frame.center().x() - width / 2, frame.top(), width, 28);
            QPainterPath shape;
            // The upper corners stay square because the notch hangs from the frame's top edge.
            // Each lower corner is a curve with the corner itself as control point and its ends 9
            // points away along both sides.
            shape.moveTo(notch.topLeft());
            shape.lineTo(notch.topRight());
            shape.lineTo(notch.right(), notch.bottom() - 9);
            shape.quadTo(notch.bottomRight(), QPointF(notch.right() - 9, notch.bottom()));
            shape.lineTo(notch.left() + 9, notch.bottom());
            shape.quadTo(notch.bottomLeft(), QPointF(notch.left(), notch.bottom() - 9));
            shape.closeSubpath();
            painter.fillPath(shape, Qt::black);
            double x = notch.left() + 10;
            painter.fillPath(TelvarMark().path(QRectF(x, notch.center().y() - 5.5, 11, 11)), mark);
            x += 11 + 9;
            for (const char* name : {"music.note", "speaker.wave.2"}) {
                Symbols::draw(
                    painter, QString::fromLatin1(name), QRectF(x, notch.center().y() - side / 2, side, side), silver);
                x += side + 9;
            }
            QColor faded = silver;
            faded.setAlphaF(0.5f);
            const double chevron = Symbols::side(12);
            // Centred across and set 58 down, well below the 28-point notch; the thumbnail it sits
            // in is 84 high.
            Symbols::draw(painter, QStringLiteral("chevron.down"),
                QRectF(frame.center().x() - chevron / 2, frame.top() + 58, chevron, chevron), faded, QFont::Light);
            return;
        }
        const double side = Symbols::side(12);
        // Here the inset is 12 on each side, and 9 goes before each symbol. With a side of 14 the
        // bar would be 24 + 11 + 2 * 23 = 81 wide and 24 + 14 = 38 high, centred in the frame.
        const double width = 24 + 11 + 2 * (9 + side);
        const double height = 24 + side;
        const QRectF bar(frame.center().x() - width / 2, frame.center().y() - height / 2, width, height);
        painter.fillPath(Shapes::continuousRoundedRect(bar, 9), QColor::fromRgbF(0, 0, 0, 0.6f));
        Shapes::strokeInsideRoundedRect(painter, bar, 9, Shapes::borderPen(QColor::fromRgbF(1, 1, 1, 0.2f), 1));
        double x = bar.left() + 12;
        painter.fillPath(TelvarMark().path(QRectF(x, bar.center().y() - 5.5, 11, 11)), mark);
        x += 11 + 9;
        for (const char* name : {"music.note", "clock"}) {
            Symbols::draw(
                painter, QString::fromLatin1(name), QRectF(x, bar.center().y() - side / 2, side, side), silver);
            x += side + 9;
        }
    }

private:
    I m_item;
    VeskModel& m_model;
};

// Pip saying hello, its pixels kept square.
class PetThumbnail final : public QWidget {
public:
    // The sprite is fetched once with a fixed skin and pose, so the thumbnail stays the same
    // whatever the pet on the desk looks like.
    explicit PetThumbnail(QWidget* parent)
        : QWidget(parent), m_sprite(artwork::sprite(CompanionSkin::pip, 0, CompanionPose::hello, false))
    {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF frame = rect();
        painter.fillPath(Shapes::continuousRoundedRect(frame, 16), Finish::grey(0.12));
        // Without a sprite the thumbnail still shows its grey ground.
        if (m_sprite.isNull())
            return;
        const QRectF room = frame.adjusted(4, 4, -4, -4);
        // The sprite is fitted into what 4 points on each side leave free. In an 84-point
        // thumbnail that is 76 by 76, so a sprite of 16 by 32 would become 38 by 76.
        QSizeF size = QSizeF(m_sprite.size()).scaled(room.size(), Qt::KeepAspectRatio);
        // Smoothing has to be off before the image is drawn, or the enlarged pixels would blur
        // into each other. Antialiasing is a separate hint and stays on.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(QRectF(room.center() - QPointF(size.width() / 2, size.height() / 2), size), m_sprite);
    }

private:
    QImage m_sprite;
};

// A box of `Box` on `view`, `margins` in from its edges, its items `spacing` apart.
template <typename Box>
Box* boxOn(QWidget* view, const QMargins& margins, int spacing)
{
    // Constructing the box with the view installs it as that view's layout. A widget takes only
    // one, so this is called once per view, and box() serves for what nests inside.
    auto* made = new Box(view);
    made->setContentsMargins(margins);
    made->setSpacing(spacing);
    return made;
}

// A box laid out inside another, its items `spacing` apart.
template <typename Box>
Box* box(int spacing)
{
    // Made without a parent: the addLayout() call that follows hands it to the outer layout. It
    // needs no margins set, since a nested layout has none by default.
    auto* made = new Box;
    made->setSpacing(spacing);
    return made;
}

// The text of a search, compared in one composed form so that an accent typed either way is the
// same accent.
QString composed(const QString& text)
{
    // An e followed by U+0301 becomes the single U+00E9, for example. The accent itself still
    // counts, so a plain e doesn't match it.
    return text.normalized(QString::NormalizationForm_C);
}

} // namespace

// One essentials card. The pointers don't own anything: the widgets belong to their Qt parents, so
// an entry can be copied. cover and addMusic are null except on the music card and have to be
// tested before use.
struct DeskLibraryView::Featured {
    I item;
    QWidget* view = nullptr;
    DeskPlayerStylePreview* cover = nullptr;
    FittedLabel* location = nullptr;
    InkText* status = nullptr;
    ControlButton* addMusic = nullptr;
    // Adds the item while it is nowhere on the desk and edits it once it is; followFeatured()
    // changes its wording and object name to suit.
    ControlButton* main = nullptr;
};

// One instrument row, its pointers as little owning as those of a card. It keeps the parts that
// are rewritten, shown or hidden later; the title, the symbol and the Controls button are set once
// and then left to their parents.
struct DeskLibraryView::Instrument {
    I item;
    QWidget* view = nullptr;
    BareButton* main = nullptr;
    InkText* check = nullptr;
    FittedLabel* location = nullptr;
    InkText* action = nullptr;
};

QString DeskLibraryView::label(LibraryFilter filter)
{
    switch (filter) {
    case LibraryFilter::all:
        return QStringLiteral("All");
    case LibraryFilter::active:
        return QStringLiteral("Active");
    case LibraryFilter::available:
        return QStringLiteral("To add");
    }
    return {};
}

// Every widget is built before the owners are connected and refresh() is called, because refresh()
// uses widgets from all over the page. The model, the panel and the player are kept by reference
// and have to outlive the view.
DeskLibraryView::DeskLibraryView(
    VeskModel& model, QuickPanelController& panel, DesktopMusicController& player, QWidget* parent)
    : QWidget(parent), m_model(model), m_panel(panel), m_player(player)
{
    setObjectName(QStringLiteral("desk-library"));
    markAsGroup(*this);
    auto* page = boxOn<QVBoxLayout>(this, {0, 0, 0, 0}, 24);

    // The search bar.
    auto* searchBar = new RoundedGround(RoundedGround::Role::surface, 10, this);
    searchBar->setObjectName(QStringLiteral("library-search-bar"));
    auto* searchRow = boxOn<QHBoxLayout>(searchBar, {12, 12, 12, 12}, 9);
    auto* glass = new InkText(QStringLiteral("magnifyingglass"), {}, TextStyle{13}, InkText::Ink::secondary, searchBar);
    glass->setFixedSize(16, 16);
    m_field = new QLineEdit(searchBar);
    m_field->setObjectName(QStringLiteral("library-search"));
    m_field->setPlaceholderText(QStringLiteral("Find something for your desk"));
    // The rounded ground behind it draws the surface, so the field gives up its frame, its macOS
    // focus ring and its own background.
    m_field->setFrame(false);
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    m_clear = new SymbolButton(
        QStringLiteral("xmark.circle.fill"), QStringLiteral("Clear search"), QSizeF(18, 18), 13, searchBar);
    m_clear->setObjectName(QStringLiteral("library-clear-search"));
    searchRow->addWidget(glass);
    searchRow->addWidget(m_field, 1);
    searchRow->addWidget(m_clear);
    page->addWidget(searchBar);
    // Typing and the clear button both go through setSearch(), which keeps the field, the stored
    // search and the page in agreement.
    connect(m_field, &QLineEdit::textChanged, this, &DeskLibraryView::setSearch);
    connect(m_clear, &QAbstractButton::clicked, this, [this] { setSearch({}); });

    // The filter row.
    auto* filterRow = box<QHBoxLayout>(8);
    // The labels must keep the order of the filters array: the picker reports a segment's index,
    // and that index is turned back into a filter by position.
    QStringList labels;
    for (const LibraryFilter each : filters)
        labels << label(each);
    m_picker = new SegmentedControl(labels, SegmentedControl::Style{TextStyle{12}, 22, 16, 2, 2, 7, 5, 270}, this);
    m_picker->setObjectName(QStringLiteral("library-filter"));
    m_picker->setAccessibleName(QStringLiteral("Show in Library"));
    m_picker->setFixedWidth(270);
    // The clamp keeps at() from throwing on an index out of range: with three filters, -1 becomes
    // 0 and 5 becomes 2.
    connect(m_picker, &SegmentedControl::chosen, this,
        [this](int index) { setFilter(filters.at(std::size_t(std::clamp(index, 0, int(filters.size()) - 1)))); });
    m_count = new InkText({}, {}, TextStyle{12}, InkText::Ink::secondary, this);
    m_count->setObjectName(QStringLiteral("library-active-count"));
    filterRow->addWidget(m_picker);
    filterRow->addStretch(1);
    filterRow->addWidget(m_count);
    page->addLayout(filterRow);

    // The essentials and the instruments.
    m_essentials = section(QStringLiteral("library-essentials"), QStringLiteral("Your desk essentials"),
        QStringLiteral("Edit what\u2019s active, or add something new."), 14, m_essentialsGrid);
    page->addWidget(m_essentials);
    m_featured.reserve(favorites.size());
    // The order here is the order on the page, as refresh() walks the entries from the front.
    for (const I item : favorites)
        buildFeatured(item);
    m_instruments = section(QStringLiteral("library-instruments"), QStringLiteral("Instruments"),
        QStringLiteral("Choose one, then decide where it belongs."), 10, m_instrumentsGrid);
    page->addWidget(m_instruments);
    m_rows.reserve(instruments.size());
    for (const I item : instruments)
        buildInstrument(item);

    // The widget guide card.
    m_guide = new OutlineGround(this);
    m_guide->setObjectName(QStringLiteral("library-widget-card"));
    auto* guide = boxOn<QHBoxLayout>(m_guide, {18, 18, 18, 18}, 14);
    auto* guideSymbol =
        new InkText(QStringLiteral("square.grid.2x2"), {}, TextStyle{24, QFont::Light}, InkText::Ink::primary, m_guide);
    guideSymbol->setFixedSize(28, 28);
    auto* guideTexts = box<QVBoxLayout>(4);
    guideTexts->addWidget(new FittedLabel(QStringLiteral("Prefer desktop widgets?"), TextStyle{14, QFont::DemiBold},
        FittedLabel::Ink::primary, 1, m_guide));
    guideTexts->addWidget(new FittedLabel(QStringLiteral("Find Tallowmere\u2019s widgets in its widget host."),
        TextStyle{12}, FittedLabel::Ink::secondary, 2, m_guide));
    auto* howTo = new ControlButton(QStringLiteral("How to add"), false, false, m_guide);
    howTo->setObjectName(QStringLiteral("library-widget-guide"));
    // The card stands for the widgets item: its button emits the same signal as an entry's add,
    // and refresh() shows or hides the card by that item's match.
    connect(howTo, &QAbstractButton::clicked, this, [this] { emit choose(I::widgets); });
    guide->addWidget(guideSymbol);
    guide->addLayout(guideTexts, 1);
    guide->addWidget(howTo);
    page->addWidget(m_guide);

    // The useful tools row.
    m_tools = new QWidget(this);
    m_tools->setObjectName(QStringLiteral("library-tools"));
    auto* tools = boxOn<QHBoxLayout>(m_tools, {0, 0, 0, 0}, 8);
    tools->addWidget(new InkText(
        {}, QStringLiteral("Useful tools"), TextStyle{13, QFont::Medium}, InkText::Ink::secondary, m_tools));
    tools->addStretch(1);
    // Adds one button to the row, so the order of the calls below is the order on screen. m_tools
    // has to exist by then, as it is the parent of each button.
    const auto tool = [this, tools](const QString& text, const QString& name, std::function<void()> action) {
        auto* button = new ControlButton(text, false, false, m_tools);
        button->setObjectName(name);
        connect(button, &QAbstractButton::clicked, this, std::move(action));
        tools->addWidget(button);
    };
    tool(QStringLiteral("Music controls"), QStringLiteral("library-music-controls"),
        [this] { emit open(Module::music); });
    tool(QStringLiteral("Calendar & Focus"), QStringLiteral("library-calendar-focus"),
        [this] { emit open(Module::calendar); });
    // Pocket doesn't go out as a module to open like the other three; the panel's commands show it
    // directly.
    tool(QStringLiteral("Pocket"), QStringLiteral("library-pocket"), [this] { m_panel.commands().showPocket(); });
    tool(QStringLiteral("Cleanup"), QStringLiteral("library-cleanup"), [this] { emit open(Module::cleanup); });
    page->addWidget(m_tools);

    // The empty state.
    m_empty = new QWidget(this);
    m_empty->setObjectName(QStringLiteral("library-empty"));
    auto* empty = boxOn<QVBoxLayout>(m_empty, {0, 40, 0, 40}, 8);
    m_emptySymbol = new InkText({}, {}, TextStyle{36, QFont::Light}, InkText::Ink::secondary, m_empty);
    m_emptySymbol->setFixedSize(44, 44);
    m_emptyTitle = new InkText({}, {}, TextStyle{19, QFont::DemiBold}, InkText::Ink::primary, m_empty);
    m_emptyTitle->setObjectName(QStringLiteral("library-empty-title"));
    m_emptyDetail = new FittedLabel({}, TextStyle{13}, FittedLabel::Ink::secondary, 2, m_empty);
    m_emptyDetail->setObjectName(QStringLiteral("library-empty-detail"));
    empty->addWidget(m_emptySymbol, 0, Qt::AlignHCenter);
    empty->addSpacing(4);
    empty->addWidget(m_emptyTitle, 0, Qt::AlignHCenter);
    empty->addWidget(m_emptyDetail, 0, Qt::AlignHCenter);
    page->addWidget(m_empty);
    // Takes the spare height, so the sections stay together at the top however few of them are
    // shown.
    page->addStretch(1);

    // These signals all lead to a full refresh(), with no attempt to find the entry concerned,
    // which works because the state is read from the owners each time. The pet's preferences are
    // among them for the name and personality on its card, and playback for the artwork on the
    // music cover.
    const auto desk = [this] { refresh(); };
    connect(&panel, &QuickPanelController::showsNotchTabChanged, this, desk);
    connect(&panel.layouts(), &NotchLayouts::layoutChanged, this, desk);
    connect(&player, &DesktopMusicController::enabledChanged, this, desk);
    connect(&panel.desktopBar(), &DesktopBarController::configurationChanged, this, desk);
    connect(&panel.pet(), &DeskCompanion::enabledChanged, this, desk);
    connect(&panel.pet(), &DeskCompanion::preferencesChanged, this, desk);
    connect(&model.services(), &PanelServices::playbackChanged, this, desk);
    // A finish alters colours but no text or placement, so a repaint is enough; the children lying
    // on the page are painted again with it.
    connect(&model, &VeskModel::finishChanged, this, [this] { update(); });
    refresh();
}

// Defined here, where Featured and Instrument are complete, because destroying the vectors of them
// needs the full types.
DeskLibraryView::~DeskLibraryView() = default;

// Makes a block with a heading over an empty grid, returning the block and passing the grid back
// through the reference. The grid belongs to the block, so callers keep its pointer only to refill
// it. Hiding the block takes the heading and the entries with it.
QWidget* DeskLibraryView::section(
    const QString& name, const QString& title, const QString& detail, int spacing, QGridLayout*& grid)
{
    auto* block = new QWidget(this);
    block->setObjectName(name);
    auto* column = boxOn<QVBoxLayout>(block, {0, 0, 0, 0}, 14);
    auto* heading = box<QVBoxLayout>(5);
    auto* titleText = new InkText({}, title, TextStyle{19, QFont::DemiBold}, InkText::Ink::primary, block);
    markAsHeading(*titleText);
    titleText->setAccessibleName(title);
    heading->addWidget(titleText);
    heading->addWidget(new FittedLabel(detail, TextStyle{13}, FittedLabel::Ink::secondary, 2, block));
    column->addLayout(heading);
    grid = new QGridLayout;
    grid->setVerticalSpacing(spacing);
    grid->setHorizontalSpacing(spacing);
    // Equal stretch shares the spare width evenly between the two columns, the number that place()
    // fills.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);
    return block;
}

// Builds one card and records its changing parts in m_featured. The location, the status and the
// main button start without text; the first refresh() supplies it.
void DeskLibraryView::buildFeatured(I item)
{
    const QString raw = rawText(item);
    Featured card{item};
    card.view = new CardGround(this);
    card.view->setObjectName(QStringLiteral("library-card-") + raw);
    markAsGroup(*card.view);
    card.view->setMinimumHeight(196);
    auto* column = boxOn<QVBoxLayout>(card.view, {18, 18, 18, 18}, 12);

    auto* top = box<QHBoxLayout>(14);
    auto* texts = box<QVBoxLayout>(8);
    auto* title = new FittedLabel(
        deskLibrary::title(item), TextStyle{19, QFont::DemiBold}, FittedLabel::Ink::primary, 1, card.view);
    title->setObjectName(QStringLiteral("library-title-") + raw);
    texts->addWidget(title);
    texts->addWidget(
        new FittedLabel(deskLibrary::copy(item), TextStyle{13}, FittedLabel::Ink::secondary, 3, card.view));
    texts->addStretch(1);
    top->addLayout(texts, 1);
    QWidget* thumbnail = nullptr;
    // Only the music thumbnail is kept in the card, because its artwork has to be replaced later.
    // The others need nothing but repainting.
    if (item == I::music) {
        card.cover =
            new DeskPlayerStylePreview(m_model.services().musicArtwork(), DesktopMusicLayout::vertical, card.view);
        thumbnail = card.cover;
    } else if (item == I::pet) {
        thumbnail = new PetThumbnail(card.view);
    } else {
        thumbnail = new Miniature(item, m_model, card.view);
    }
    thumbnail->setObjectName(QStringLiteral("library-thumbnail-") + raw);
    thumbnail->setFixedSize(84, 84);
    // The picture adds nothing to the title beside it, so screen readers are kept from stopping at
    // it.
    hideFromAccessibility(*thumbnail);
    top->addWidget(thumbnail, 0, Qt::AlignTop);
    column->addLayout(top);

    card.location = new FittedLabel({}, TextStyle{12}, FittedLabel::Ink::secondary, 2, card.view);
    card.location->setObjectName(QStringLiteral("library-location-") + raw);
    column->addWidget(card.location);
    column->addStretch(1);

    auto* buttons = box<QHBoxLayout>(8);
    card.status = new InkText({}, {}, TextStyle{11, QFont::Medium}, InkText::Ink::secondary, card.view);
    card.status->setObjectName(QStringLiteral("library-status-") + raw);
    buttons->addWidget(card.status);
    buttons->addStretch(1);
    // Music has several destinations, where the notch, the bar and the pet have one each. Once it
    // is active the main button turns to editing, so this second button is what still offers
    // another place.
    if (item == I::music) {
        card.addMusic = new ControlButton(QStringLiteral("Add\u2026"), false, true, card.view);
        card.addMusic->setObjectName(QStringLiteral("library-add-music"));
        card.addMusic->setToolTip(QStringLiteral("Add music somewhere else"));
        card.addMusic->setAccessibleName(QStringLiteral("Add Music somewhere else"));
        connect(card.addMusic, &QAbstractButton::clicked, this, [this] { emit choose(I::music); });
        buttons->addWidget(card.addMusic);
    }
    card.main = new ControlButton({}, false, true, card.view);
    // The lambda captures the item and not the card, since card is a local that ends with this
    // method. The state is read again at the click, so the action doesn't depend on the button's
    // wording.
    connect(card.main, &QAbstractButton::clicked, this, [this, item] {
        if (locations(item).empty()) {
            emit choose(item);
            return;
        }
        switch (item) {
        // Music opens its panel module, while the next three go to the editor of their own
        // surface. An item without a case falls back to choosing a destination.
        case I::music:
            emit open(Module::music);
            return;
        case I::notch:
            emit edit(DeskSurface::notch);
            return;
        case I::bar:
            emit edit(DeskSurface::bar);
            return;
        case I::pet:
            emit edit(DeskSurface::pet);
            return;
        default:
            emit choose(item);
            return;
        }
    });
    buttons->addWidget(card.main);
    column->addLayout(buttons);
    m_featured.push_back(card);
}

// A row holds two buttons side by side: the wide one asks where the item should go, the other
// opens the item's module. Being siblings, neither receives the other's clicks.
void DeskLibraryView::buildInstrument(I item)
{
    const QString raw = rawText(item);
    Instrument row{item};
    row.view = new RoundedGround(RoundedGround::Role::surface, 12, this);
    row.view->setObjectName(QStringLiteral("library-row-") + raw);
    auto* line = boxOn<QHBoxLayout>(row.view, {16, 16, 16, 16}, 12);

    row.main = new BareButton(row.view);
    row.main->setObjectName(QStringLiteral("library-add-") + raw);
    auto* label = boxOn<QHBoxLayout>(row.main, {0, 0, 0, 0}, 12);
    auto* symbol =
        new InkText(deskLibrary::icon(item), {}, TextStyle{20, QFont::Light}, InkText::Ink::primary, row.main);
    symbol->setFixedSize(28, 24);
    auto* texts = box<QVBoxLayout>(5);
    auto* titleRow = box<QHBoxLayout>(7);
    titleRow->addWidget(new FittedLabel(
        deskLibrary::title(item), TextStyle{14, QFont::Medium}, FittedLabel::Ink::primary, 1, row.main));
    row.check = new InkText(QStringLiteral("checkmark.circle.fill"), {}, TextStyle{12}, InkText::Ink::accent, row.main);
    row.check->setObjectName(QStringLiteral("library-check-") + raw);
    row.check->setFixedSize(14, 14);
    titleRow->addWidget(row.check);
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    row.location = new FittedLabel({}, TextStyle{11}, FittedLabel::Ink::secondary, 1, row.main);
    row.location->setObjectName(QStringLiteral("library-location-") + raw);
    texts->addWidget(row.location);
    row.action = new InkText({}, {}, TextStyle{12, QFont::Medium}, InkText::Ink::secondary, row.main);
    row.action->setObjectName(QStringLiteral("library-action-") + raw);
    label->addWidget(symbol);
    label->addLayout(texts, 1);
    label->addSpacing(4);
    label->addWidget(row.action);
    // The labels lie on top of the button and would be first to receive the mouse; letting events
    // through makes their whole area part of the button. This has to follow the last label,
    // because a child added later wouldn't be in the list.
    for (QWidget* child : row.main->findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(row.main, &QAbstractButton::clicked, this, [this, item] { emit choose(item); });
    line->addWidget(row.main, 1);

    // Only an item with a panel module gets a Controls button. The click handler copies the
    // optional tested here, so it can dereference it later without another check.
    if (const auto module = deskLibrary::module(item)) {
        const QString help = QStringLiteral("Open ") + deskLibrary::title(item) + QStringLiteral(" controls");
        auto* controls = new BareButton(row.view);
        controls->setObjectName(QStringLiteral("library-open-") + raw);
        controls->setToolTip(help);
        // The visible text is the same in each row that has the button, so the accessible name
        // includes the item's title to tell them apart.
        controls->setAccessibleName(help);
        auto* controlsLabel = new QHBoxLayout(controls);
        controlsLabel->setContentsMargins(0, 5, 0, 5);
        auto* text = new InkText({}, QStringLiteral("Controls"), TextStyle{12}, InkText::Ink::secondary, controls);
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        controlsLabel->addWidget(text);
        connect(controls, &QAbstractButton::clicked, this, [this, module] { emit this->open(*module); });
        line->addWidget(controls);
    }
    m_rows.push_back(row);
}

// Takes a new search from the field, the clear button or a caller. Setting the current value again
// does nothing.
void DeskLibraryView::setSearch(const QString& search)
{
    if (search == m_search)
        return;
    // Stored before the field is touched: setText() emits textChanged, which calls this method
    // again, and the comparison above then ends that inner call. In the other order the page would
    // be refreshed twice.
    m_search = search;
    // After typing, the field already has the text. Setting it again would send the cursor to the
    // end while the user is editing in the middle.
    if (m_field->text() != search)
        m_field->setText(search);
    refresh();
}

// The early return spares a refresh when the current segment is chosen again.
void DeskLibraryView::setFilter(LibraryFilter filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    refresh();
}

// An empty result means that the item is nowhere on the desk. The rest of the view uses this as
// its test for active, so buttons, counts and filters agree.
std::vector<DeskAddDestination> DeskLibraryView::locations(I item) const
{
    return deskLibrary::activeDestinations(item, m_panel, m_player);
}

// An item has to pass both the search and the filter. The search covers the title and the
// description, so "battery" finds the power item through its description.
bool DeskLibraryView::matches(I item) const
{
    if (!m_search.isEmpty()) {
        // The space keeps the two texts apart; without it the clock's title and description would
        // meet as "ClockKeep".
        const QString text = composed(deskLibrary::title(item) + QLatin1Char(' ') + deskLibrary::copy(item));
        if (!text.contains(composed(m_search), Qt::CaseInsensitive))
            return false;
    }
    // Both narrower filters ask for the item's places now, so an item that is added moves from one
    // to the other at the next refresh.
    switch (m_filter) {
    case LibraryFilter::all:
        return true;
    case LibraryFilter::active:
        return !locations(item).empty();
    case LibraryFilter::available:
        return locations(item).empty();
    }
    return true;
}

// The pet is described by its name and personality, the bar and the notch by how many modules they
// hold, and the rest by their places. Those three have a single destination each, so naming it
// would tell the user nothing new.
QString DeskLibraryView::locationText(I item) const
{
    const auto where = locations(item);
    // Tested before the switch, so a bar that is turned off invites the user to add it and doesn't
    // report a count of modules.
    if (where.empty())
        return QStringLiteral("Choose where to add it.");
    switch (item) {
    case I::pet:
        return m_panel.pet().displayName() + QStringLiteral(" \u00b7 ")
            + personality::title(m_panel.pet().personality());
    case I::bar:
        return QString::number(m_panel.desktopBar().modules().size()) + QStringLiteral(" instruments in your bar");
    case I::notch:
        return QString::number(m_panel.layouts().layout().modules().size())
            + QStringLiteral(" instruments in your notch");
    default:
        break;
    }
    QStringList titles;
    for (const DeskAddDestination destination : where)
        titles << deskDestinations::title(destination);
    // Two places read as "In ", the first title, a middle dot and the second title, in the order
    // of destinations().
    return QStringLiteral("In ") + titles.join(QStringLiteral(" \u00b7 "));
}

// Counts items and not places: music on both the desktop and the bar adds one. The search and the
// filter play no part, so the figure holds still while the user narrows the page.
int DeskLibraryView::activeCount() const
{
    int count = 0;
    for (const I item : favorites)
        count += locations(item).empty() ? 0 : 1;
    for (const I item : instruments)
        count += locations(item).empty() ? 0 : 1;
    return count;
}

// Brings a card in line with the desk. followSection() calls it only for cards that match, so a
// hidden card may carry old text until a refresh finds it matching and rewrites it before it is
// seen.
void DeskLibraryView::followFeatured(Featured& card)
{
    const bool active = !locations(card.item).empty();
    const QString raw = rawText(card.item);
    const QString title = deskLibrary::title(card.item);
    card.location->setText(locationText(card.item));
    card.status->set(active ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("plus.circle"),
        active ? QStringLiteral("Active") : QStringLiteral("Not added"));
    card.status->setSymbolInk(active ? InkText::Ink::accent : InkText::Ink::secondary);
    card.main->setText(active ? QStringLiteral("Edit") : QStringLiteral("Add\u2026"));
    card.main->setSymbol(active ? QStringLiteral("slider.horizontal.3") : QStringLiteral("plus"));
    card.main->setAccessibleName((active ? QStringLiteral("Edit ") : QStringLiteral("Add ")) + title);
    // The name follows the role. For music the main button is library-add-music while the item is
    // not added and library-edit-music afterwards, when the second button takes the add name over.
    card.main->setObjectName((active ? QStringLiteral("library-edit-") : QStringLiteral("library-add-")) + raw);
    if (card.addMusic) {
        // Only one button at a time carries the music card's add identifier.
        card.addMusic->setVisible(active);
        card.addMusic->setObjectName(active ? QStringLiteral("library-add-music") : QString());
    }
    // This is how new artwork reaches the cover: playbackChanged leads to refresh(), and that
    // leads here.
    if (card.cover)
        card.cover->setArtwork(m_model.services().musicArtwork());
}

// Unlike a card's main button, a row's does the same in both states and emits choose; only the
// wording changes between Add and Manage.
void DeskLibraryView::followInstrument(Instrument& row)
{
    const bool active = !locations(row.item).empty();
    const QString location = locationText(row.item);
    const QString action = active ? QStringLiteral("Manage") : QStringLiteral("Add");
    row.check->setVisible(active);
    row.location->setText(location);
    row.action->setText(action + QStringLiteral("\u2026"));
    // The button has no text of its own, only child labels, so title, location and action are
    // joined into one name for it. The action goes in without the ellipsis that the label shows.
    row.main->setAccessibleName(
        deskLibrary::title(row.item) + QStringLiteral(", ") + location + QStringLiteral(", ") + action);
}

void DeskLibraryView::place(QGridLayout& grid, const std::vector<QWidget*>& shown)
{
    for (int index = grid.count() - 1; index >= 0; --index)
        grid.takeAt(index);
    // Fills two columns row by row: indexes 0 and 1 go to row 0, and index 3 to row 1, column 1.
    // Only matching entries are passed in, so they close up and hidden ones leave no holes.
    // addWidget() also makes each entry a child of the section's block.
    for (std::size_t index = 0; index < shown.size(); ++index)
        grid.addWidget(shown[index], int(index / 2), int(index % 2));
}

// Cards and rows go through the same steps, and follow is the part that differs. The result tells
// refresh() whether the section has anything to show; one without a match is hidden together with
// its heading.
template <typename Entry, typename Follow>
bool DeskLibraryView::followSection(std::vector<Entry>& entries, QGridLayout& grid, QWidget& section, Follow follow)
{
    std::vector<QWidget*> shown;
    for (Entry& entry : entries) {
        const bool matching = matches(entry.item);
        // Set before the skip below, so an entry that stopped matching is hidden while its texts
        // are left alone.
        entry.view->setVisible(matching);
        if (!matching)
            continue;
        follow(entry);
        shown.push_back(entry.view);
    }
    place(grid, shown);
    section.setVisible(!shown.empty());
    return !shown.empty();
}

// Works out the whole page from the search, the filter and the owners' state, with no memory of
// what was shown before. Callers therefore needn't say what changed, and a second call in the same
// state gives the same page.
void DeskLibraryView::refresh()
{
    m_clear->setVisible(!m_search.isEmpty());
    // The picker is given the filter's position in the array, so a filter set from code shows
    // there just as a click does.
    m_picker->setSelected(int(std::find(filters.begin(), filters.end(), m_filter) - filters.begin()));
    m_count->setText(QString::number(activeCount()) + QStringLiteral(" active"));

    const bool anyCard =
        followSection(m_featured, *m_essentialsGrid, *m_essentials, [this](Featured& card) { followFeatured(card); });
    const bool anyRow =
        followSection(m_rows, *m_instrumentsGrid, *m_instruments, [this](Instrument& row) { followInstrument(row); });

    // The widgets item is never active, so this is false under the Active filter. Under the other
    // two it depends on the search alone.
    const bool widgetsMatch = matches(I::widgets);
    m_guide->setVisible(m_filter != LibraryFilter::active && (m_search.isEmpty() || widgetsMatch));
    // The tools are not Library items and have nothing to match against, so they appear only while
    // the page is not narrowed.
    m_tools->setVisible(m_search.isEmpty() && m_filter == LibraryFilter::all);

    const bool nothing = !anyCard && !anyRow;
    // The widget card counts as something found. A search for "widget host" can leave both grids
    // empty and still show the card, and then no empty state may appear beside it.
    const bool empty = nothing && !(m_filter != LibraryFilter::active && widgetsMatch);
    m_empty->setVisible(empty);
    if (empty) {
        if (!m_search.isEmpty()) {
            m_emptySymbol->setSymbol(QStringLiteral("magnifyingglass"));
            m_emptyTitle->setText(QStringLiteral("No Results for \u201c") + m_search + QStringLiteral("\u201d"));
            m_emptyDetail->setText(QStringLiteral("Check the spelling or try a new search."));
        } else {
            // Without a search, only the Active filter can lead here, because the other two let
            // the widgets item match. The wording relies on that.
            m_emptySymbol->setSymbol(QStringLiteral("macwindow"));
            m_emptyTitle->setText(QStringLiteral("Nothing active yet"));
            m_emptyDetail->setText(QStringLiteral("Choose All to find something for your desk."));
        }
    }
}

void DeskLibraryView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The lookup waits until the view is shown, when it has normally been placed under its
    // parents. If no environment is found the flag stays false and the next show tries again. Once
    // connected, the flag keeps repeated shows from adding further connections, each of which
    // would call update() once more per change.
    if (!m_followsEnvironment)
        if (auto* environment = ViewEnvironment::find(this)) {
            connect(environment, &ViewEnvironment::changed, this, [this] { update(); });
            m_followsEnvironment = true;
        }
}

} // namespace vesk
