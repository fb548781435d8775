/*
 * Turns a button's pressed and released signals into one value, `m_pressed`, which a spring moves
 * between 0 and 1. Opacity and scale are derived from it, and draw() applies them to the button's
 * rendered picture.
 */
#include "app/music/MusicPressStyle.h"

#include "shared/design/ViewEnvironment.h"

#include <QAbstractButton>
#include <QPainter>

namespace vesk {

// The animator is built from `m_reduceMotion`, so that member must stay declared before it.
MusicPressStyle::MusicPressStyle(QAbstractButton& button, platform::clock::Clock& clock)
    : QGraphicsEffect(&button),
      m_reduceMotion(ViewEnvironment::reduceMotionOf(&button)),
      m_animator(clock, m_reduceMotion)
{
    connect(&button, &QAbstractButton::pressed, this, [this] { follow(true); });
    connect(&button, &QAbstractButton::released, this, [this] { follow(false); });
    setEnabled(false);
}

MusicPressStyle& MusicPressStyle::apply(QAbstractButton& button, platform::clock::Clock& clock)
{
    auto* style = new MusicPressStyle(button, clock);
    button.setGraphicsEffect(style);
    return *style;
}

double MusicPressStyle::opacity() const
{
    // Fully held gives 0.72, halfway 0.86.
    return 1 - (1 - pressedOpacity) * m_pressed;
}

double MusicPressStyle::scale() const
{
    return m_reduceMotion() ? 1 : 1 - (1 - pressedScale) * m_pressed;
}

void MusicPressStyle::follow(bool pressed)
{
    // Cancelling first leaves a single run driving the value; a release midway through a press
    // starts from the current `m_pressed`, without a jump.
    if (m_motion)
        m_animator.cancel(m_motion);
    m_motion = m_animator.animate(
        m_pressed, pressed ? 1 : 0, timing(), [this](double value) { show(value); }, [this] { m_motion = 0; });
}

void MusicPressStyle::show(double pressed)
{
    m_pressed = pressed;
    setEnabled(pressed != 0);
    update();
}

void MusicPressStyle::draw(QPainter* painter)
{
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset);
    const QRectF bounds = sourceBoundingRect(Qt::LogicalCoordinates);
    const double s = scale();
    painter->save();
    painter->setOpacity(painter->opacity() * opacity());
    // Moving the centre to the origin and back makes the picture shrink about its middle.
    painter->translate(bounds.center());
    painter->scale(s, s);
    painter->translate(-bounds.center());
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}

} // namespace vesk
