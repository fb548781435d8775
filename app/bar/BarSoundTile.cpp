/*
 * Mirrors the model's audio state into a mute button, a percentage and a slider, and sends clicks
 * and slider moves back to the model. Both audio signals end in follow(), which refreshes the
 * three widgets and then calls relayout(), because a new percentage can need a different width.
 * While follow() moves the slider, m_following keeps that change from being sent to the model as
 * if the user had made it.
 */
#include "app/bar/BarSoundTile.h"

#include "app/bar/BarButtonStyle.h"
#include "app/shell/VeskModel.h"
#include "shared/Measures.h"
#include "shared/design/FittedLabel.h"
#include "shared/design/LevelSlider.h"
#include "shared/design/Symbols.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vesk {

BarSoundTile::BarSoundTile(BarTileContext context, QWidget* parent) : BarTile(context, parent)
{
    m_mute = new BarButton(
        [this](QPainter& painter, const QRectF& r) {
            const double side = Symbols::side(13);
            Symbols::draw(painter,
                m_muted ? QStringLiteral("speaker.slash.fill") : QStringLiteral("speaker.wave.2.fill"),
                QRectF(r.center().x() - side / 2, r.center().y() - side / 2, side, side),
                m_mute->isEnabled() ? QColor(Qt::white) : QColor::fromRgbF(1, 1, 1, 0.4));
        },
        this);
    m_mute->setObjectName(QStringLiteral("bar-mute"));
    m_mute->setFixedSize(24, 20);
    connect(m_mute, &QAbstractButton::clicked, this, [this] { m_context.model.toggleMute(); });
    m_level = new FittedLabel(QString(), TextStyle{12, QFont::DemiBold}, 1, this);
    m_level->setColor(Qt::white);
    m_slider = new LevelSlider(this);
    m_slider->setObjectName(QStringLiteral("bar-volume"));
    m_slider->setAccessibleName(QStringLiteral("Output volume"));
    m_slider->setFocusPolicy(Qt::NoFocus);
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        if (!m_following)
            m_context.model.setVolume(double(value) / LevelSlider::steps);
    });
    connect(&m_context.model, &VeskModel::audioChanged, this, &BarSoundTile::follow);
    connect(&m_context.model, &VeskModel::volumePreviewChanged, this, &BarSoundTile::follow);
    connect(&m_context.model, &VeskModel::finishChanged, this, [this] { m_slider->setTint(m_context.signal()); });
    m_slider->setTint(m_context.signal());
    // Needs all three widgets, so it stays last; it fills the tile before the first signal
    // arrives.
    follow();
}

QString BarSoundTile::levelText() const
{
    return m_level->text();
}

void BarSoundTile::follow()
{
    const VeskModel& model = m_context.model;
    const AudioState& audio = model.audio();
    const bool muted = audio.muted.value_or(false);
    // The button's painter reads m_muted each time it draws, so a changed symbol needs an explicit
    // repaint.
    if (muted != m_muted) {
        m_muted = muted;
        m_mute->update();
    }
    m_mute->setEnabled(audio.muteAdjustable);
    const QString mute = muted ? QStringLiteral("Unmute") : QStringLiteral("Mute");
    m_mute->setAccessibleName(mute);
    m_mute->setToolTip(mute);
    const std::optional<double> volume = model.displayVolume();
    m_level->setText(volume ? QStringLiteral("%1%").arg(Measures::percent(*volume)) : QStringLiteral("—"));
    m_slider->setEnabled(audio.adjustable);
    m_following = true;
    // valueChanged fires inside setValue(), hence the flag on both sides of it. A missing volume
    // puts the slider at 0 while the label shows a dash.
    m_slider->setValue(static_cast<int>(std::lround(std::clamp(volume.value_or(0), 0.0, 1.0) * LevelSlider::steps)));
    m_following = false;
    relayout();
}

void BarSoundTile::relayout()
{
    const double pad = vertical() ? 9 : 12;
    const double inner = width() - 2 * pad;
    const double rowHeight = 20;
    const double sliderHeight = m_slider->height();
    // Centres the 20 high row, a gap of 2 and the slider as one block: at height 64 with a slider
    // 16 high, top is (64 - 38) / 2 = 13.
    const double top = (height() - (rowHeight + 2 + sliderHeight)) / 2;
    m_mute->move(QPointF(pad, top).toPoint());
    // The level is right-aligned and gives up the mute button's 24: a horizontal tile 120 wide has
    // 96 inside, so the text gets at most 72.
    const double levelWidth = std::min<double>(m_level->sizeHint().width(), inner - 24);
    m_level->setGeometry(QRectF(pad + inner - levelWidth, top, levelWidth, rowHeight).toRect());
    m_slider->setGeometry(QRectF(pad, top + rowHeight + 2, inner, sliderHeight).toRect());
}

} // namespace vesk
