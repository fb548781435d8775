/*
 * Draws the bubble and describes the same figure as a path for cutting the window. Both
 * paintEvent() and outline() get the body and tail from shapeOf() and tail(), so a change there
 * keeps the painted and the cut shape in step. setShape() sets the side and tip that the next
 * paint uses.
 */
#include "app/pet/PetBubbleSurface.h"

#include <QPainter>

namespace vesk {

namespace {

const QColor body = QColor::fromRgbF(0.155f, 0.162f, 0.18f, 0.98f);
const QColor line = QColor::fromRgbF(0.62f, 0.62f, 0.62f, 0.92f);

struct Shape {
    QRectF body;
    double base = 0; // the tail's base line
    double tip = 0;
};

// In the widget's top-left space: a bubble above the pet carries its tail at the bottom.
Shape shapeOf(const QSizeF& size, bool above)
{
    // The inset of 1 keeps the stroke inside the widget. At 130 by 40 with the tail below, the
    // body runs from y 1 to 33 and the tip is at 39.
    const QRectF r = QRectF(QPointF(0, 0), size).adjusted(1, 1, -1, -1);
    Shape s;
    if (above) {
        s.body = QRectF(r.left(), r.top(), r.width(), r.height() - 6);
        s.base = s.body.bottom();
        s.tip = r.bottom();
    } else {
        s.body = QRectF(r.left(), r.top() + 6, r.width(), r.height() - 6);
        s.base = s.body.top();
        s.tip = r.top();
    }
    return s;
}

QPolygonF tail(const Shape& s, double tipX)
{
    return QPolygonF({QPointF(tipX - 4, s.base), QPointF(tipX, s.tip), QPointF(tipX + 4, s.base)});
}

} // namespace

PetBubbleSurface::PetBubbleSurface(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PetBubbleSurface::setShape(bool above, double tipX)
{
    if (above == m_above && tipX == m_tipX)
        return;
    m_above = above;
    m_tipX = tipX;
    update();
}

QPainterPath PetBubbleSurface::outline(const QSizeF& size, bool above, double tipX)
{
    const Shape s = shapeOf(size, above);
    QPainterPath path;
    // Half the stroke lies outside the fill.
    path.addRoundedRect(s.body.adjusted(-0.5, -0.5, 0.5, 0.5), 10.5, 10.5);
    QPainterPath point;
    point.addPolygon(tail(s, tipX));
    point.closeSubpath();
    // The enlarged body overlaps the tail's base by half a point. Uniting them leaves one region,
    // where the odd-even fill would turn the overlap into a hole.
    return path.united(point);
}

void PetBubbleSurface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Shape s = shapeOf(QSizeF(size()), m_above);
    painter.setPen(QPen(line, 1));
    painter.setBrush(body);
    painter.drawRoundedRect(s.body, 10, 10);
    painter.drawPolygon(tail(s, m_tipX));
    // Hides the seam between body and tail.
    painter.setPen(QPen(body, 2));
    painter.drawLine(QPointF(m_tipX - 3.5, s.base), QPointF(m_tipX + 3.5, s.base));
}

} // namespace vesk
