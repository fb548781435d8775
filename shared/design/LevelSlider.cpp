/*
 * Draws a horizontal slider and handles left-button drags itself, leaving other input to QSlider.
 * The knob's centre travels from half a knob inside one end to half a knob inside the other;
 * valueAt and paintEvent both use this span, so the knob lands under the pointer.
 */
#include "shared/design/LevelSlider.h"

#include "shared/design/Finish.h"
#include "shared/design/Shapes.h"
#include "shared/design/ViewEnvironment.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

constexpr double track = 4;

QColor ink(const QWidget& view, double opacity = 1)
{
    QColor color = Finish::text(ViewEnvironment::of(&view).scheme);
    color.setAlphaF(float(opacity * (view.isEnabled() ? 1 : 0.43)));
    return color;
}

} // namespace

LevelSlider::LevelSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    setRange(0, steps);
    setSingleStep(steps / 100);
    setPageStep(steps / 10);
    setFixedHeight(20);
}

int LevelSlider::valueAt(double x) const
{
    // At width 216 the span is 200, so x = 108 gives 0.5 and the value 500. The floor of 1 avoids
    // dividing by zero when the view is no wider than the knob.
    const double span = std::max(1.0, width() - knob);
    return int(std::lround(std::clamp((x - knob / 2) / span, 0.0, 1.0) * steps));
}

void LevelSlider::setTint(std::optional<QColor> tint)
{
    if (tint == m_tint)
        return;
    m_tint = tint;
    update();
}

void LevelSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double span = width() - knob;
    const double x = knob / 2 + span * fraction();
    const QRectF rail(knob / 2, (height() - track) / 2, span, track);
    painter.fillPath(Shapes::capsule(rail), ink(*this, 0.16));
    QColor level = m_tint.value_or(ink(*this));
    // The ink is already faded while disabled; a tint has to be faded here.
    if (m_tint && !isEnabled())
        level.setAlphaF(level.alphaF() * 0.43f);
    painter.fillPath(Shapes::capsule(QRectF(rail.left(), rail.top(), x - rail.left(), track)), level);
    painter.setPen(QPen(ink(*this, 0.2), 0.5));
    painter.setBrush(QColor(Qt::white));
    painter.drawEllipse(Shapes::circle(QPointF(x, height() / 2.0), knob));
}

void LevelSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled())
        return QSlider::mousePressEvent(event);
    m_dragging = true;
    // Marked down before it moves, so that QSlider reports the jump as a sliderMoved.
    setSliderDown(true);
    setSliderPosition(valueAt(event->position().x()));
    event->accept();
}

void LevelSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return QSlider::mouseMoveEvent(event);
    setSliderPosition(valueAt(event->position().x()));
    event->accept();
}

void LevelSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return QSlider::mouseReleaseEvent(event);
    m_dragging = false;
    // The last position is set before the slider is let go, so sliderReleased follows the final
    // move.
    setSliderPosition(valueAt(event->position().x()));
    setSliderDown(false);
    event->accept();
}

} // namespace vesk
