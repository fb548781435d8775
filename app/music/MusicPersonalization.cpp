/*
 * Builds the music editor's widgets once and then keeps them as a mirror of what is stored. A
 * user's change goes through edit or editAppearance into the player or the services, and refresh
 * then reads both back and sets the controls from them. Signals from the services, the player and
 * the spectrum lead to the same refresh, so changes made elsewhere show up too. The editor itself
 * holds only the chosen surface and whether the options are open. Refresh must never cause a
 * write, so controls whose signals also fire on programmatic changes are blocked while it sets
 * them.
 */
#include "app/music/MusicPersonalization.h"

#include "app/desktop-music/DesktopMusicController.h"
#include "app/music/MusicPresentationPreview.h"
#include "app/music/MusicPressStyle.h"
#include "app/panel/PanelServices.h"
#include "shared/design/BareLayouts.h"
#include "shared/design/ControlButton.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/FittedLabel.h"
#include "shared/design/RoundedGround.h"
#include "shared/design/Fonts.h"
#include "shared/design/Shapes.h"
#include "shared/design/Symbols.h"
#include "shared/design/ViewEnvironment.h"
#include "shared/PercentText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <cmath>

namespace vesk {

namespace {

const TextStyle secondary12{12};

// One half of the Desktop/Notch switch.
class SurfaceSegment final : public QAbstractButton {
public:
    SurfaceSegment(const QString& title, QWidget* parent) : QAbstractButton(parent)
    {
        setText(title);
        setAccessibleName(title);
        // A click flips the check before clicked is sent. The refresh that setSurface runs then
        // sets both segments again, so pressing the checked one leaves it checked.
        setCheckable(true);
        setAutoExclusive(false);
        setFixedSize(70, 26);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Environment environment = ViewEnvironment::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor ink = Finish::secondary(environment.scheme);
        if (isChecked()) {
            painter.fillPath(
                Shapes::continuousRoundedRect(QRectF(rect()), 7), activeFill(environment.finish, environment.scheme));
            ink = activeInk(environment.finish, environment.scheme);
        }
        // The baseline is the top of the centred text plus its ascent: in the height of 26, a
        // label 16 high with an ascent of 12 starts at 5 and has its baseline at 17.
        FittedText label(text(), TextStyle{12, QFont::Medium});
        label.drawAtBaseline(
            painter, (width() - label.width()) / 2, (height() - label.height()) / 2 + label.ascent(), width(), ink);
    }
};

// A layout card: the layout's preview over its title, with a check on the current layout.
class LayoutCard final : public QAbstractButton {
public:
    // Shared by the fill, the border and the hit test, so the area that takes a press keeps the
    // shape that is drawn.
    static constexpr double radius = 13;

    LayoutCard(PanelServices& services, DesktopMusicLayout layout, QWidget* parent) : QAbstractButton(parent)
    {
        setAccessibleName(title(layout));
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(11, 11, 11, 11);
        column->setSpacing(10);
        auto* preview = new MusicPresentationPreview(services, layout, this);
        preview->setFixedHeight(91);
        column->addWidget(preview);
        m_title = new FittedLabel(title(layout), TextStyle{13, QFont::DemiBold}, FittedLabel::Ink::primary, 1, this);
        // Lets a press on the title land on the card itself, whatever the label would do with the
        // event.
        m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(m_title);
    }

    bool current() const { return m_current; }
    // Refresh calls this on each card every time, so an unchanged card returns early and is not
    // repainted.
    void setCurrent(bool current)
    {
        if (current == m_current)
            return;
        m_current = current;
        update();
    }

    // The width is a fixed wish, so a long title does not ask for a wider card. The height comes
    // from the column: margins of 11 and 11, the preview's 91 and the gap of 10 make 123, plus the
    // title's own height.
    QSize sizeHint() const override { return {120, layout()->sizeHint().height()}; }
    QSize minimumSizeHint() const override { return {60, layout()->sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Environment environment = ViewEnvironment::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF frame(rect());
        painter.fillPath(Shapes::continuousRoundedRect(frame, radius), Finish::surface(environment.scheme));
        if (m_current) {
            QColor line = accent(environment.finish, environment.scheme);
            line.setAlphaF(0.85f);
            Shapes::strokeInsideRoundedRect(painter, frame, radius, Shapes::borderPen(line, 1.5));
            const double side = Symbols::side(13);
            // The title is a direct child, so its geometry is already in the card's coordinates.
            // The check is centred on that row vertically and ends 11 before the right edge, in
            // line with the column's margin.
            const QRectF row(m_title->geometry());
            Symbols::draw(painter, QStringLiteral("checkmark.circle.fill"),
                QRectF(frame.right() - 11 - side, row.center().y() - side / 2, side, side),
                accent(environment.finish, environment.scheme));
        } else {
            Shapes::strokeInsideRoundedRect(
                painter, frame, radius, Shapes::borderPen(Finish::line(environment.scheme), 1));
        }
    }
    // A press in the corners, outside the rounded outline but inside the widget's rectangle, does
    // not count as a hit.
    bool hitButton(const QPoint& pos) const override
    {
        return Shapes::continuousRoundedRect(QRectF(rect()), radius).contains(QPointF(pos));
    }

private:
    FittedLabel* m_title = nullptr;
    bool m_current = false;
};

// The "Fine-tune" disclosure: chevron, title and the hint on the right, on a rounded field.
class Disclosure final : public QAbstractButton {
public:
    explicit Disclosure(QWidget* parent) : QAbstractButton(parent)
    {
        setText(QStringLiteral("Fine-tune"));
        setAccessibleName(text());
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // The button is not checkable and does not flip itself; refresh passes the state in. The
    // description tells assistive technology what the painted chevron shows only to the eye.
    void setOpen(bool open)
    {
        m_open = open;
        setAccessibleDescription(open ? QStringLiteral("Expanded") : QStringLiteral("Collapsed"));
        update();
    }
    QString hint() const
    {
        return m_open ? QStringLiteral("Hide options") : QStringLiteral("Artwork, motion & controls");
    }

    QSize sizeHint() const override { return {240, 36}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Environment environment = ViewEnvironment::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(Shapes::continuousRoundedRect(QRectF(rect()), 8), Finish::hover(environment.scheme));
        const QColor ink = Finish::text(environment.scheme);
        const double middle = height() / 2.0;
        const double side = Symbols::side(9);
        // The chevron is centred in a slot 12 wide that starts at 10, so both symbols share one
        // centre. With a gap of 7 after the slot, the title starts at 29 whether the options are
        // open or not.
        Symbols::draw(painter, m_open ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"),
            QRectF(10 + (12 - side) / 2, middle - side / 2, side, side), ink, QFont::DemiBold);
        const FittedText title(text(), TextStyle{12, QFont::Medium});
        title.drawAtBaseline(painter, 10 + 12 + 7, middle - title.height() / 2 + title.ascent(), width(), ink);
        const FittedText right(hint(), TextStyle{10});
        right.drawAtBaseline(painter, width() - 10 - right.width(), middle - right.height() / 2 + right.ascent(),
            right.width(), Finish::secondary(environment.scheme));
    }

private:
    bool m_open = false;
};

} // namespace

// Refresh uses the controls of every section without null checks, so all sections have to be built
// before it first runs. The members set in the initializer list are needed earlier still:
// makeDesktopRows reads the services to create its cards.
MusicPersonalization::MusicPersonalization(PanelServices& services, DesktopMusicController& player,
    platform::clock::Clock& clock, std::function<void()> onEdit, QWidget* parent)
    : QWidget(parent), m_services(&services), m_player(&player), m_onEdit(std::move(onEdit))
{
    auto* stack = bareColumn(18, this);
    stack->addWidget(makeHeader(clock));
    stack->addWidget(makeDesktopRows(clock));
    m_notchText = new FittedLabel(notchText, secondary12, FittedLabel::Ink::secondary, 3, this);
    stack->addWidget(m_notchText);
    stack->addWidget(makeFineTune());
    stack->addStretch(1);

    // A braced list needs one common type, so a signal can join this loop only if its signature
    // matches the others; otherwise it needs a connect of its own. The same holds for the player's
    // signals below.
    for (auto signal : {&PanelServices::notchMusicAppearanceChanged, &PanelServices::desktopMusicAppearanceChanged})
        connect(&services, signal, this, &MusicPersonalization::refresh);
    for (auto signal : {&DesktopMusicController::layoutChanged, &DesktopMusicController::enabledChanged,
             &DesktopMusicController::scaleChanged})
        connect(&player, signal, this, &MusicPersonalization::refresh);
    // The spectrum's state decides whether the retry button is offered, and it can change with no
    // edit made here.
    connect(&services.spectrum(), &MusicSpectrum::stateChanged, this, &MusicPersonalization::refresh);
    refresh();
}

// Finds the nearest step and clamps it: 0.93 is 2.6 steps above the minimum and gives 3, 0.5 gives
// 0 and 2.0 gives 8. Rounding matters even for exact steps, since 1.0 - 0.8 over 0.05 comes out
// just below 4 in binary and truncation would give 3. Infinity and NaN are turned away first, as
// lround has no defined result for them.
int MusicPersonalization::scaleStep(double scale)
{
    if (!std::isfinite(scale))
        return 0;
    return std::clamp(int(std::lround((scale - minimumScale) / 0.05)), 0, scaleSteps);
}

// The inverse of scaleStep for the steps 0 to 8: step 3 gives 95 / 100, and 0.95 gives step 3
// again. Steps outside the range are clamped, so -1 gives 0.8 and 12 gives 1.2.
double MusicPersonalization::scaleAt(int step)
{
    // Whole percents over 100, so a step stores the shortest decimal.
    return (80.0 + 5.0 * std::clamp(step, 0, scaleSteps)) / 100.0;
}

QWidget* MusicPersonalization::makeHeader(platform::clock::Clock& clock)
{
    auto* header = new QWidget(this);
    auto* line = bareRow(0, header);
    auto* titles = new QWidget(header);
    auto* lines = bareColumn(4, titles);
    // The labels are created without a parent; adding them to the layout hands them to the widget
    // it manages, which then owns them.
    lines->addWidget(new FittedLabel(
        QStringLiteral("Make room for music"), TextStyle{21, QFont::DemiBold, Fonts::Design::standard, -0.6}));
    lines->addWidget(
        new FittedLabel(QStringLiteral("One player. Your kind of desk."), secondary12, FittedLabel::Ink::secondary));
    line->addWidget(titles, 0, Qt::AlignVCenter);
    line->addStretch(1);

    auto* field = new RoundedGround(RoundedGround::Role::hover, 10, header);
    field->setObjectName(QStringLiteral("music-customize-surface"));
    field->setAccessibleName(QStringLiteral("Surface"));
    auto* pair = bareRow(2, field);
    pair->setContentsMargins(3, 3, 3, 3);
    // The order is fixed by refresh, which takes m_segments[0] as the desktop and m_segments[1] as
    // the notch.
    const std::array surfaces{MusicSurface::desktop, MusicSurface::notch};
    for (std::size_t i = 0; i < surfaces.size(); ++i) {
        const MusicSurface surface = surfaces[i];
        auto* segment = new SurfaceSegment(
            surface == MusicSurface::desktop ? QStringLiteral("Desktop") : QStringLiteral("Notch"), field);
        segment->setObjectName(QStringLiteral("music-customize-") + rawText(surface));
        MusicPressStyle::apply(*segment, clock);
        // The surface is captured by value because the loop variable is gone by the time of a
        // click.
        connect(segment, &QAbstractButton::clicked, this, [this, surface] { setSurface(surface); });
        pair->addWidget(segment);
        m_segments[i] = segment;
    }
    line->addWidget(field, 0, Qt::AlignVCenter);
    return header;
}

QWidget* MusicPersonalization::makeDesktopRows(platform::clock::Clock& clock)
{
    m_desktopRows = new QWidget(this);
    auto* rows = bareColumn(18, m_desktopRows);

    auto* cards = new QWidget(m_desktopRows);
    auto* cardRow = bareRow(10, cards);
    // Card i stands for presentations[i], and refresh relies on the same pairing to mark the
    // current one. m_cards has three slots, so a longer list of presentations needs a larger
    // array.
    for (std::size_t i = 0; i < desktopMusicLayouts::presentations.size(); ++i) {
        const DesktopMusicLayout layout = desktopMusicLayouts::presentations[i];
        auto* card = new LayoutCard(*m_services, layout, cards);
        card->setObjectName(QStringLiteral("music-style-") + rawText(layout));
        MusicPressStyle::apply(*card, clock);
        // The card does not mark itself. The player takes the layout, and refresh then marks
        // whichever card matches what the player reports.
        connect(card, &QAbstractButton::clicked, this,
            [this, layout] { edit([this, layout] { m_player->setLayout(layout); }); });
        cardRow->addWidget(card, 1);
        m_cards[i] = card;
    }
    rows->addWidget(cards);

    auto* detailRow = new QWidget(m_desktopRows);
    auto* detail = bareRow(8, detailRow);
    m_detail = new FittedLabel(QString(), secondary12, FittedLabel::Ink::secondary, 1, detailRow);
    detail->addWidget(m_detail, 1, Qt::AlignVCenter);
    m_showOnDesktop = new QCheckBox(QStringLiteral("Show on desktop"), detailRow);
    m_showOnDesktop->setObjectName(QStringLiteral("music-show-on-desktop"));
    m_showOnDesktop->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The toggled signal also fires when code changes the box, so refresh has to block it;
    // otherwise showing the player's state would count as an edit.
    connect(m_showOnDesktop, &QCheckBox::toggled, this,
        [this](bool on) { edit([this, on] { m_player->setEnabled(on); }); });
    detail->addWidget(m_showOnDesktop, 0, Qt::AlignVCenter);
    rows->addWidget(detailRow);
    return m_desktopRows;
}

QWidget* MusicPersonalization::makeFineTune()
{
    auto* fineTune = new QWidget(this);
    auto* stack = bareColumn(0, fineTune);
    auto* disclosure = new Disclosure(fineTune);
    disclosure->setObjectName(QStringLiteral("music-fine-tune"));
    disclosure->setMinimumHeight(36);
    // Opening the options stores nothing, so this goes straight to refresh and does not call the
    // edit hook.
    connect(disclosure, &QAbstractButton::clicked, this, [this] {
        m_advanced = !m_advanced;
        refresh();
    });
    m_disclosure = disclosure;
    stack->addWidget(disclosure);

    m_options = new QWidget(fineTune);
    auto* options = bareColumn(13, m_options);
    options->setContentsMargins(0, 14, 0, 0);

    m_sizeRow = new QWidget(m_options);
    auto* size = bareRow(8, m_sizeRow);
    size->addWidget(new FittedLabel(QStringLiteral("Size"), TextStyle{12}), 0, Qt::AlignVCenter);
    m_size = new QSlider(Qt::Horizontal, m_sizeRow);
    m_size->setObjectName(QStringLiteral("music-player-size"));
    m_size->setAccessibleName(QStringLiteral("Size"));
    // The slider works in whole steps rather than scales; scaleAt and scaleStep convert between
    // the two, so the position can never fall between steps.
    m_size->setRange(0, scaleSteps);
    m_size->setPageStep(1);
    m_size->setMaximumWidth(190);
    // A slider tracks by default, so a drag writes at each step it passes, not just on release.
    // The refresh after each write sets the slider from the stored scale: step 6 writes 1.1, and
    // 1.1 maps back to 6, so the handle stays where it was dragged.
    connect(m_size, &QSlider::valueChanged, this,
        [this](int step) { edit([this, step] { m_player->setScale(scaleAt(step)); }); });
    size->addWidget(m_size, 1, Qt::AlignVCenter);
    m_percent = new FittedLabel(QString(), TextStyle{12}, FittedLabel::Ink::primary, 1, m_sizeRow);
    // A fixed width keeps the slider beside it from changing size as the text goes from two digits
    // to three.
    m_percent->setFixedWidth(40);
    size->addWidget(m_percent, 0, Qt::AlignVCenter);
    size->addStretch(1);
    options->addWidget(m_sizeRow);

    m_artworkRow = new QWidget(m_options);
    auto* artwork = bareColumn(8, m_artworkRow);
    auto* picker = new QWidget(m_artworkRow);
    auto* segments = bareRow(0, picker);
    segments->addWidget(new FittedLabel(QStringLiteral("Artwork"), TextStyle{12}), 0, Qt::AlignVCenter);
    segments->addSpacing(8);
    // A button group is exclusive by default, so checking one style unchecks the others. It is not
    // a widget and takes no part in the layout.
    m_artwork = new QButtonGroup(this);
    for (const MusicArtworkStyle style : Music::allArtworkStyles) {
        auto* segment = new QPushButton(Music::title(style), picker);
        segment->setCheckable(true);
        // The style's number serves as the button's id: the click handler casts it back to a
        // style, and refresh finds the button by it. Styles therefore need distinct numbers, and
        // none may be -1, for which Qt assigns an id of its own.
        m_artwork->addButton(segment, int(style));
        segments->addWidget(segment);
    }
    picker->setMaximumWidth(360);
    // The idClicked signal comes from clicks and not from setChecked, so refresh can check a
    // segment without blocking the group.
    connect(m_artwork, &QButtonGroup::idClicked, this,
        [this](int id) { editAppearance([id](MusicAppearance& a) { a.style = MusicArtworkStyle(id); }); });
    artwork->addWidget(picker, 0, Qt::AlignLeft);
    m_moving = new QCheckBox(QStringLiteral("Moving artwork"), m_artworkRow);
    connect(m_moving, &QCheckBox::toggled, this,
        [this](bool on) { editAppearance([on](MusicAppearance& a) { a.movesArtwork = on; }); });
    artwork->addWidget(m_moving);
    options->addWidget(m_artworkRow);

    // A doubled ampersand: a single one would mark a shortcut letter.
    m_extraControls = new QCheckBox(QStringLiteral("Show shuffle && repeat"), m_options);
    connect(m_extraControls, &QCheckBox::toggled, this,
        [this](bool on) { editAppearance([on](MusicAppearance& a) { a.showsExtraControls = on; }); });
    options->addWidget(m_extraControls);

    auto* visualizerRow = new QWidget(m_options);
    auto* visualizer = bareRow(8, visualizerRow);
    visualizer->addWidget(new FittedLabel(QStringLiteral("Visualizer"), TextStyle{12}), 0, Qt::AlignVCenter);
    m_visualizer = new QComboBox(visualizerRow);
    m_visualizer->setObjectName(QStringLiteral("music-visualizer"));
    m_visualizer->setAccessibleName(QStringLiteral("Visualizer"));
    // Each item carries its style's number as data, so reading a choice and finding the current
    // style do not depend on the order of the rows.
    for (const MusicSignalStyle style : Music::allSignalStyles)
        m_visualizer->addItem(Music::title(style), int(style));
    // Here the style's number is used as a row, which holds only while allSignalStyles lists
    // spectrum at the position equal to its value. A disabled item stays in the list but cannot be
    // picked, and a spectrum style already stored can still be shown.
    if (auto* model = qobject_cast<QStandardItemModel*>(m_visualizer->model()))
        model->item(int(MusicSignalStyle::spectrum))->setEnabled(MusicSpectrum::isSupported());
    // The activated signal is sent only for a choice by the user, so setCurrentIndex in refresh
    // does not come back as an edit.
    connect(m_visualizer, &QComboBox::activated, this, [this](int index) {
        const auto style = MusicSignalStyle(m_visualizer->itemData(index).toInt());
        editAppearance([style](MusicAppearance& a) { a.setVisualization(style); });
    });
    visualizer->addWidget(m_visualizer, 0, Qt::AlignVCenter);
    visualizer->addStretch(1);
    options->addWidget(visualizerRow);

    m_note = new FittedLabel(QString(), TextStyle{10}, FittedLabel::Ink::secondary, 8, m_options);
    options->addWidget(m_note);
    m_spectrumButtons = new QWidget(m_options);
    auto* buttons = bareRow(8, m_spectrumButtons);
    // The desktop has no audio-capture permission to open, so the privacy button is left out.
    auto* retry = new ControlButton(QStringLiteral("Try spectrum again"), false, true, m_spectrumButtons);
    // Retrying changes no setting, so it skips edit and its hook and needs its own check for the
    // services. The result arrives later through the spectrum's stateChanged signal.
    connect(retry, &QAbstractButton::clicked, this, [this] {
        if (m_services)
            m_services->spectrum().retry();
    });
    buttons->addWidget(retry);
    buttons->addStretch(1);
    options->addWidget(m_spectrumButtons);

    stack->addWidget(m_options);
    return fineTune;
}

void MusicPersonalization::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The search is repeated at each show until an environment is found, and then the connection
    // is made once. If that environment is destroyed, the pointer becomes null and the next show
    // searches again.
    if (!m_environment) {
        m_environment = ViewEnvironment::find(this);
        if (m_environment)
            connect(m_environment, &ViewEnvironment::changed, this, &MusicPersonalization::inkLabels);
    }
    inkLabels();
}

void MusicPersonalization::inkLabels()
{
    const QColor ink = Finish::text(ViewEnvironment::of(this).scheme);
    for (QCheckBox* box : {m_showOnDesktop, m_moving, m_extraControls}) {
        // Changing one role in a copy of the box's palette leaves its other colours as they were.
        QPalette palette = box->palette();
        palette.setColor(QPalette::WindowText, ink);
        box->setPalette(palette);
    }
}

// Only the view changes here; nothing is written. The following refresh loads the other surface's
// appearance into the shared controls.
void MusicPersonalization::setSurface(MusicSurface surface)
{
    m_surface = surface;
    refresh();
}

// The hook runs before the write, so it still sees the old state, and refresh runs last to show
// what was really kept. Nothing happens once the services or the player are gone, not even the
// hook. A write may also trigger a refresh through a signal; the second one merely repeats it.
void MusicPersonalization::edit(const std::function<void()>& write)
{
    if (!m_services || !m_player)
        return;
    if (m_onEdit)
        m_onEdit();
    write();
    refresh();
}

void MusicPersonalization::editAppearance(const std::function<void(MusicAppearance&)>& change)
{
    // The appearance is read inside the write, after the hook, so a change the hook makes is kept
    // and the untouched fields go back as they were. Capturing change by reference holds only
    // because edit calls the write before it returns.
    edit([this, &change] {
        MusicAppearance appearance = m_services->musicAppearance(m_surface);
        change(appearance);
        m_services->setMusicAppearance(appearance, m_surface);
    });
}

void MusicPersonalization::refresh()
{
    if (!m_services || !m_player)
        return;
    const bool desktop = m_surface == MusicSurface::desktop;
    const DesktopMusicLayout layout = m_player->layout();
    const MusicAppearance appearance = m_services->musicAppearance(m_surface);

    m_segments[0]->setChecked(desktop);
    m_segments[1]->setChecked(!desktop);
    m_desktopRows->setVisible(desktop);
    m_notchText->setVisible(!desktop);
    // The cast is valid because makeDesktopRows puts nothing but LayoutCard objects into m_cards.
    // If the player's layout is in none of the presentations, no card is marked.
    for (std::size_t i = 0; i < m_cards.size(); ++i)
        static_cast<LayoutCard*>(m_cards[i])->setCurrent(desktopMusicLayouts::presentations[i] == layout);
    m_detail->setText(detail(layout));
    {
        // The blocker lives only for this scope, so the box reports the user's toggles again right
        // afterwards.
        const QSignalBlocker blocked(m_showOnDesktop);
        m_showOnDesktop->setChecked(m_player->enabled());
    }

    auto* disclosure = static_cast<Disclosure*>(m_disclosure);
    disclosure->setOpen(m_advanced);
    m_options->setVisible(m_advanced);
    m_sizeRow->setVisible(desktop);
    {
        const QSignalBlocker blocked(m_size);
        // The slider can only show the nearest step, while the text below is made from the scale
        // itself. A stored 0.93 puts the slider on step 3, the place of 0.95, and nothing is
        // written back to make them agree.
        m_size->setValue(scaleStep(m_player->scale()));
    }
    m_percent->setText(percentText(m_player->scale()));
    // The Sleeve layout shows the sleeve itself, so its artwork style is not offered.
    m_artworkRow->setVisible(!desktop || layout != DesktopMusicLayout::sleeve);
    // The group returns null for an id it does not hold, so each style that can be stored needs a
    // segment, which means an entry in allArtworkStyles.
    m_artwork->button(int(appearance.style))->setChecked(true);
    // This blocker and the next last until the end of refresh, so neither check box can start an
    // edit while its value is set.
    const QSignalBlocker movingBlocked(m_moving);
    m_moving->setChecked(appearance.movesArtwork);
    const QSignalBlocker extraBlocked(m_extraControls);
    m_extraControls->setChecked(appearance.showsExtraControls);

    const MusicSignalStyle visualization = appearance.visualization();
    // A style missing from the list gives -1, which leaves the box with no selection.
    m_visualizer->setCurrentIndex(m_visualizer->findData(int(visualization)));
    m_note->setText(visualization == MusicSignalStyle::spectrum ? spectrumNote
            : visualization == MusicSignalStyle::motion         ? motionNote
                                                                : QString());
    m_note->setVisible(visualization != MusicSignalStyle::off);
    // Retrying is offered only when the spectrum is the chosen style, is supported here, and its
    // state is unavailable or quiet. In other states the row stays hidden.
    const auto state = m_services->spectrum().state();
    m_spectrumButtons->setVisible(visualization == MusicSignalStyle::spectrum && MusicSpectrum::isSupported()
        && (state == MusicSpectrum::State::unavailable || state == MusicSpectrum::State::quiet));
}

} // namespace vesk
