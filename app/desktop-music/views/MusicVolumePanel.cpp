/*
 * Shows the sound output from two values, an AudioState and an optional volume. setState drops
 * values equal to the present ones, else stores them and calls rebuild, which asks the static
 * readout and controls what to show and applies it to the label, the bar and the widgets from the
 * caller's builder. LevelBar draws the level, and MusicVolumeIcon is a face for a control, with no
 * action of its own. Colours are looked up while painting, so none are stored.
 */
#include "app/desktop-music/views/MusicVolumePanel.h"

#include "app/desktop-music/views/RowViews.h"
#include "shared/design/InkText.h"
#include "shared/design/RoundedGround.h"
#include "shared/design/Shapes.h"
#include "shared/design/Symbols.h"
#include "shared/design/ViewEnvironment.h"
#include "shared/Measures.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace vesk {

namespace {

QColor primary(const QWidget* view, double opacity)
{
    QColor color = Finish::text(ViewEnvironment::of(view).scheme);
    color.setAlphaF(float(opacity));
    return color;
}

bool isMuted(const AudioState& sound)
{
    // An unknown mute state counts as not muted, so the panel shows the level and offers to mute.
    return sound.muted.value_or(false);
}

} // namespace

// Clamped here and in setValue, so paintEvent can multiply the width by the value without a check
// of its own.
LevelBar::LevelBar(double value, QWidget* parent) : QWidget(parent), m_value(Measures::clamp(value))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(int(thickness));
}

void LevelBar::setValue(double value)
{
    m_value = Measures::clamp(value);
    update();
}

QSize LevelBar::sizeHint() const
{
    return {60, int(thickness)};
}

void LevelBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(rect());
    painter.fillPath(Shapes::capsule(track), primary(this, 0.12));
    // At 0 the fill is skipped, since the minimum width below would still leave a dot.
    if (m_value > 0) {
        QRectF filled = track;
        // Never narrower than it is high, so the ends stay round: on a track 100 wide and 4 high,
        // 0.01 gives 4 instead of 1, and 0.5 gives 50.
        filled.setWidth(std::max(track.height(), track.width() * m_value));
        painter.fillPath(Shapes::capsule(filled), primary(this, 0.9));
    }
}

MusicVolumePanel::Readout MusicVolumePanel::readout(const AudioState& sound, std::optional<double> volume)
{
    // Mute is tested first and wins over the level: with a volume of 0.4 the label says muted,
    // while the bar still shows 0.4.
    if (isMuted(sound))
        return {tr("Muted"), QStringLiteral("speaker.slash")};
    if (!volume)
        return {tr("Volume"), QStringLiteral("speaker.wave.2")};
    return {tr("%1%").arg(Measures::percent(*volume)), QStringLiteral("speaker.wave.2")};
}

std::vector<MusicVolumePanel::Control> MusicVolumePanel::controls(const AudioState& sound)
{
    const bool muted = isMuted(sound);
    // Lower and raise share one flag and mute has its own, as an output may allow one without the
    // other. A control that cannot act stays in the list, so the order and number do not change.
    return {
        {WidgetSoundAction::lower, QStringLiteral("minus"), QStringLiteral("Lower Volume"), sound.adjustable},
        {WidgetSoundAction::mute, muted ? QStringLiteral("speaker.slash.fill") : QStringLiteral("speaker.wave.2.fill"),
            muted ? QStringLiteral("Unmute Output") : QStringLiteral("Mute Output"), sound.muteAdjustable},
        {WidgetSoundAction::raise, QStringLiteral("plus"), QStringLiteral("Raise Volume"), sound.adjustable},
    };
}

// m_controls is created on m_capsule, so m_capsule must stay declared before it in the class:
// members are initialised in that order.
MusicVolumePanel::MusicVolumePanel(
    AudioState sound, std::optional<double> volume, Builder control, platform::clock::Clock& clock, QWidget* parent)
    : QWidget(parent),
      m_sound(std::move(sound)),
      m_volume(volume),
      m_control(std::move(control)),
      m_label(new InkText({}, {}, TextStyle{12, QFont::DemiBold})),
      m_bar(new LevelBar),
      m_capsule(new RoundedGround(RoundedGround::Role::inkWash, RoundedGround::capsule)),
      m_controls(new QHBoxLayout(m_capsule))
{
    // Set before the first rebuild, so the label has its clock when the first text arrives.
    m_label->setNumeric(&clock);
    m_bar->setAccessibleName(QStringLiteral("Output volume"));
    auto* readoutColumn = new QVBoxLayout;
    readoutColumn->setContentsMargins(0, 0, 0, 0);
    readoutColumn->setSpacing(7);
    readoutColumn->addWidget(m_label, 0, Qt::AlignLeft);
    readoutColumn->addWidget(m_bar);
    m_controls->setContentsMargins(3, 3, 3, 3);
    m_controls->setSpacing(0);
    // Fixed to the size of its controls, so spare width goes to the readout column, the one with a
    // stretch.
    m_capsule->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(11, 9, 11, 9);
    row->setSpacing(13);
    row->addLayout(readoutColumn, 1);
    row->addWidget(m_capsule, 0, Qt::AlignVCenter);
    rebuild();
}

void MusicVolumePanel::setState(AudioState sound, std::optional<double> volume)
{
    if (sound == m_sound && volume == m_volume)
        return;
    m_sound = std::move(sound);
    m_volume = volume;
    rebuild();
}

void MusicVolumePanel::rebuild()
{
    const Readout shown = readout(m_sound, m_volume);
    m_label->set(shown.symbol, shown.text);
    // bar() reads this hidden flag to report a missing level. The bar already has its parent here,
    // so showing it does not open a separate window.
    m_bar->setVisible(m_volume.has_value());
    // Without a level the 0 is only a filler behind the hidden bar.
    m_bar->setValue(m_volume.value_or(0));
    clearRow(*m_controls);
    // Emptied along with the row, so the list never mixes controls of two states.
    m_views.clear();
    for (const Control& c : controls(m_sound)) {
        QWidget* view = m_control ? m_control(c.action, c.symbol, c.title, c.enabled) : nullptr;
        // With no builder, or a null from it, the control is missing from both the capsule and
        // m_views.
        if (!view)
            continue;
        m_controls->addWidget(view, 0, Qt::AlignVCenter);
        m_views.push_back(view);
    }
}

void MusicVolumePanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(Shapes::continuousRoundedRect(QRectF(rect()), 13), primary(this, 0.06));
}

MusicVolumeIcon::MusicVolumeIcon(const QString& icon, QWidget* parent) : QWidget(parent), m_icon(icon)
{
    setFixedSize(int(side), int(side));
}

void MusicVolumeIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The symbol takes the full text colour whether or not its control can act; the face is not
    // told.
    const QColor ink = Finish::text(ViewEnvironment::of(this).scheme);
    Symbols::draw(painter, m_icon, Shapes::centredSquare(QRectF(rect()), Symbols::side(12)), ink, QFont::DemiBold);
}

} // namespace vesk
