/*
 * A button that holds a look and an intent, both replaced through set(), and emits the intent when
 * clicked. Painting, size hint and hit test all read the same stored look, so what is drawn and
 * what can be pressed stay in step.
 */
#include "widget/WidgetGlyphButton.h"

#include "shared/design/Shapes.h"
#include "shared/design/Symbols.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

namespace vesk {

WidgetGlyphButton::WidgetGlyphButton(const QString& objectName, QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(objectName);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    // The lambda reads m_intent at the time of the click, so one connection serves every later
    // set().
    connect(this, &QAbstractButton::clicked, this, [this] { emit intentRequested(m_intent, this); });
}

void WidgetGlyphButton::set(const GlyphButtonLook& look, const QString& label, platform::ipc::IntentRequest intent)
{
    m_intent = std::move(intent);
    setAccessibleName(label);
    setToolTip(label);
    // Intent and label are stored before this check, since they can change while the look stays
    // the same. An equal look then saves the layout pass and the repaint.
    if (look == m_look)
        return;
    m_look = look;
    updateGeometry();
    update();
}

QSize WidgetGlyphButton::sizeHint() const
{
    // Rounded up so that a fractional frame is not cut off: 30.5 asks for 31.
    return {int(std::ceil(m_look.frame.width())), int(std::ceil(m_look.frame.height()))};
}

bool WidgetGlyphButton::hitButton(const QPoint& pos) const
{
    if (!m_look.round)
        return rect().contains(pos);
    // The same centre and radius as the circle in paintEvent(). In a 30 by 30 button, a press at
    // (2, 2) is about 18.4 from the centre, beyond the radius of 15, and misses.
    const QPointF centre = QRectF(rect()).center();
    const double radius = std::min(width(), height()) / 2.0;
    return QLineF(centre, QPointF(pos)).length() <= radius;
}

void WidgetGlyphButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        update();
    QAbstractButton::changeEvent(event);
}

void WidgetGlyphButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double opacity = isEnabled() ? 1 : disabledOpacity;
    painter.setOpacity(isDown() ? 0.7 * opacity : opacity);
    const QRectF r(rect());
    const QRectF circle = Shapes::centredSquare(r, std::min(r.width(), r.height()));
    if (m_look.disc) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(*m_look.disc);
        painter.drawEllipse(circle);
    }
    if (m_look.ring)
        Shapes::strokeInsideEllipse(painter, circle, Shapes::borderPen(*m_look.ring, 1));
    Symbols::draw(
        painter, m_look.symbol, Shapes::centredSquare(r, Symbols::side(m_look.glyphSize)), m_look.glyph, m_look.weight);
}

} // namespace vesk
