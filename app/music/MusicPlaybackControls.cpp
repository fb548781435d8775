/*
 * Lays out and paints a row of playback buttons that follows the services' current reading. A
 * click only sends a command and leaves the button's look alone; follow updates symbols, names and
 * visibility when playback, the busy state or the music source changes. Shuffle and repeat are
 * always created, but show only when extra controls were asked for and the reading has a value for
 * them.
 */
#include "app/music/MusicPlaybackControls.h"

#include "app/music/MusicPressStyle.h"
#include "app/panel/PanelServices.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/Symbols.h"
#include "shared/design/ViewEnvironment.h"

#include <QHBoxLayout>
#include <QPainter>

namespace vesk {

namespace {

struct Sizes {
    int spacing;
    int sideDiameter;
    int primaryDiameter;
    double primarySymbol;
};

// With shuffle and repeat hidden, the small row is 28 + 36 + 28 plus two gaps of 8, so 108 wide;
// the regular one is 36 + 50 + 36 plus two gaps of 16, so 154.
constexpr Sizes smallSizes{8, 28, 36, 13};
constexpr Sizes regularSizes{16, 36, 50, 18};
constexpr double sideSymbol = 12;
constexpr double plainSymbol = 13;
constexpr QSize plainFrame(26, 32);

} // namespace

MusicControlButton::MusicControlButton(Face face, QSize frame, double symbolSize, QWidget* parent)
    : QAbstractButton(parent), m_face(face), m_frame(frame), m_symbolSize(symbolSize)
{
    setFixedSize(frame);
    // The buttons can be reached with the Tab key, but a click does not move the keyboard focus to
    // them.
    setFocusPolicy(Qt::TabFocus);
}

void MusicControlButton::setSymbol(const QString& name)
{
    // Follow sets the symbol on every change of playback, so an equal name returns early and saves
    // a repaint.
    if (name == m_symbol)
        return;
    m_symbol = name;
    update();
}

void MusicControlButton::setAccented(bool on)
{
    if (on == m_accented)
        return;
    m_accented = on;
    update();
}

QSize MusicControlButton::sizeHint() const
{
    return m_frame;
}

void MusicControlButton::paintEvent(QPaintEvent*)
{
    const Environment environment = ViewEnvironment::of(this);
    const ColorScheme scheme = environment.scheme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    const double side = Symbols::side(m_symbolSize);
    const QRectF box(bounds.center().x() - side / 2, bounds.center().y() - side / 2, side, side);
    // The plain face has no disc or ring, so the accent colour is the only thing here that marks
    // it as switched on.
    if (m_face == Face::plain) {
        const QColor ink = m_accented ? accent(environment.finish, scheme) : Finish::secondary(scheme);
        Symbols::draw(painter, m_symbol, box, ink, QFont::DemiBold);
        return;
    }
    const bool primary = m_face == Face::primary;
    painter.setPen(Qt::NoPen);
    painter.setBrush(primary ? activeFill(environment.finish, scheme) : Finish::hover(scheme));
    painter.drawEllipse(bounds);
    // A hairline ring just inside the edge.
    QColor ring = Finish::text(scheme);
    ring.setAlphaF(primary ? 0.03f : 0.1f);
    painter.setPen(QPen(ring, 1));
    painter.setBrush(Qt::NoBrush);
    // A pen 1 wide paints half its width to each side of the path. Moved in by 0.5, the ring of a
    // button 28 wide runs from 0.5 to 27.5 and its ink stays within 0 to 28 instead of being cut
    // at the edge.
    painter.drawEllipse(bounds.adjusted(0.5, 0.5, -0.5, -0.5));
    Symbols::draw(painter, m_symbol, box, primary ? activeInk(environment.finish, scheme) : Finish::text(scheme),
        QFont::DemiBold);
}

MusicPlaybackControls::MusicPlaybackControls(PanelServices& services, platform::clock::Clock& clock, bool extra,
    bool small, const QString& identifier, QWidget* parent)
    : QWidget(parent), m_services(&services), m_clock(clock), m_extra(extra), m_small(small), m_identifier(identifier)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(m_small ? smallSizes.spacing : regularSizes.spacing);
    // Qt's Tab order follows creation by default, so the buttons are created in the order they
    // stand in the row. The helpers read m_small, m_identifier and m_clock, which are set before
    // this point.
    m_shuffle = plain(QStringLiteral("shuffle"));
    m_previous = control(
        QStringLiteral("backward.end.fill"), QStringLiteral("Previous Track"), QStringLiteral("previous"), false);
    // Symbol and name stay empty here because they depend on whether music is playing; follow
    // fills them at the end of the constructor.
    m_toggle = control(QString(), QString(), QStringLiteral("toggle"), true);
    m_next = control(QStringLiteral("forward.end.fill"), QStringLiteral("Next Track"), QStringLiteral("next"), false);
    m_repeat = plain(QStringLiteral("repeat"));
    for (QWidget* button : {m_shuffle, m_previous, m_toggle, m_next, m_repeat})
        row->addWidget(button, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    // The value is read at the moment of the click, and the command asks for its opposite. With no
    // shuffle value in the reading there is nothing to reverse, so nothing is sent.
    connect(m_shuffle, &QAbstractButton::clicked, this, [this] {
        if (m_services && m_services->playback().shuffle)
            m_services->command(PlaybackAction::shuffle(!*m_services->playback().shuffle));
    });
    connect(m_previous, &QAbstractButton::clicked, this, [this] {
        if (m_services)
            m_services->command(PlaybackAction::previous());
    });
    connect(m_toggle, &QAbstractButton::clicked, this, [this] {
        if (m_services)
            m_services->command(PlaybackAction::toggle());
    });
    connect(m_next, &QAbstractButton::clicked, this, [this] {
        if (m_services)
            m_services->command(PlaybackAction::next());
    });
    connect(m_repeat, &QAbstractButton::clicked, this, [this] {
        if (m_services && m_services->playback().repeatMode)
            m_services->command(PlaybackAction::repeatMode(
                repeatTarget(m_services->musicSource(), *m_services->playback().repeatMode)));
    });
    connect(&services, &PanelServices::playbackChanged, this, &MusicPlaybackControls::follow);
    connect(&services, &PanelServices::musicBusyChanged, this, &MusicPlaybackControls::follow);
    // The source matters even if playback stays the same, since the repeat tooltip names a target
    // that depends on it.
    connect(&services, &PanelServices::musicSourceChanged, this, &MusicPlaybackControls::follow);
    follow();
}

MusicControlButton* MusicPlaybackControls::control(
    const QString& symbol, const QString& name, const QString& key, bool primary)
{
    const Sizes& sizes = m_small ? smallSizes : regularSizes;
    const int diameter = primary ? sizes.primaryDiameter : sizes.sideDiameter;
    auto* button =
        new MusicControlButton(primary ? MusicControlButton::Face::primary : MusicControlButton::Face::secondary,
            QSize(diameter, diameter), primary ? sizes.primarySymbol : sideSymbol, this);
    button->setSymbol(symbol);
    button->setToolTip(name);
    button->setAccessibleName(name);
    // The identifier keeps names apart between rows: with "panel" and the key "next" the button is
    // called "panel-next".
    button->setObjectName(m_identifier + QLatin1Char('-') + key);
    MusicPressStyle::apply(*button, m_clock);
    return button;
}

MusicControlButton* MusicPlaybackControls::plain(const QString& key)
{
    auto* button = new MusicControlButton(MusicControlButton::Face::plain, plainFrame, plainSymbol, this);
    button->setObjectName(m_identifier + QLatin1Char('-') + key);
    MusicPressStyle::apply(*button, m_clock);
    return button;
}

// For Spotify a press switches between two states: off leads to all, while all and one both lead
// to off. Other sources step through Music::next. The click and the tooltip both use this, so the
// tooltip names the mode that a press asks for.
MusicRepeatMode MusicPlaybackControls::repeatTarget(MusicSource source, MusicRepeatMode mode)
{
    if (source == MusicSource::spotify)
        return mode == MusicRepeatMode::off ? MusicRepeatMode::all : MusicRepeatMode::off;
    return Music::next(mode);
}

QString MusicPlaybackControls::repeatTooltip(MusicSource source, MusicRepeatMode mode)
{
    return Music::title(mode) + QStringLiteral(" · Set ") + Music::title(repeatTarget(source, mode)).toLower();
}

void MusicPlaybackControls::follow()
{
    if (!m_services)
        return;
    const NowPlaying& reading = m_services->playback();
    const QString toggleName = reading.isPlaying ? QStringLiteral("Pause Music") : QStringLiteral("Play Music");
    m_toggle->setSymbol(reading.isPlaying ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"));
    m_toggle->setToolTip(toggleName);
    m_toggle->setAccessibleName(toggleName);

    // An empty value means the reading says nothing about shuffle, which is different from off:
    // the button is hidden and keeps its earlier symbol and names unseen.
    m_shuffle->setVisible(m_extra && reading.shuffle.has_value());
    if (reading.shuffle) {
        const bool on = *reading.shuffle;
        m_shuffle->setSymbol(QStringLiteral("shuffle"));
        m_shuffle->setAccented(on);
        // The tooltip says what a press will do, while the accessible name says how things stand
        // now.
        m_shuffle->setToolTip(on ? QStringLiteral("Turn shuffle off") : QStringLiteral("Turn shuffle on"));
        m_shuffle->setAccessibleName(on ? QStringLiteral("Shuffle on") : QStringLiteral("Shuffle off"));
    }
    m_repeat->setVisible(m_extra && reading.repeatMode.has_value());
    if (reading.repeatMode) {
        const MusicRepeatMode mode = *reading.repeatMode;
        m_repeat->setSymbol(mode == MusicRepeatMode::one ? QStringLiteral("repeat.1") : QStringLiteral("repeat"));
        // Both all and one count as on; the symbol is what tells them apart.
        m_repeat->setAccented(mode != MusicRepeatMode::off);
        m_repeat->setToolTip(repeatTooltip(m_services->musicSource(), mode));
        m_repeat->setAccessibleName(Music::title(mode));
    }
    // The platform's disabled state: presses are ignored, with no look of the row's own.
    setEnabled(!m_services->musicBusy());
}

} // namespace vesk
