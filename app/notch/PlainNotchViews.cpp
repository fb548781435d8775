/*
 * Paints the closed strip as one filled path and turns a left click that ends inside it into a
 * call of the given function.
 */
#include "app/notch/PlainNotchViews.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace vesk {

namespace {

constexpr double stripRadius = 10;

} // namespace

NotchIdleShape::NotchIdleShape(std::function<void()> clicked) : m_clicked(std::move(clicked))
{
    setObjectName(QStringLiteral("vesk-notch-control"));
    setCursor(Qt::PointingHandCursor);
}

void NotchIdleShape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Square at the top edge, rounded where it hangs into the screen.
    QPainterPath shape;
    const QRectF r = rect();
    shape.moveTo(r.topLeft());
    shape.lineTo(r.topRight());
    shape.lineTo(r.right(), r.bottom() - stripRadius);
    // The corner point is the control point of the curve: in a strip 200 by 32 it runs from (200,
    // 22) to (190, 32).
    shape.quadTo(r.bottomRight(), QPointF(r.right() - stripRadius, r.bottom()));
    shape.lineTo(r.left() + stripRadius, r.bottom());
    shape.quadTo(r.bottomLeft(), QPointF(r.left(), r.bottom() - stripRadius));
    shape.closeSubpath();
    painter.fillPath(shape, Qt::black);
}

void NotchIdleShape::mousePressEvent(QMouseEvent* event)
{
    // Accepting the press brings the release here too; other buttons pass on to the parent.
    event->setAccepted(event->button() == Qt::LeftButton);
}

void NotchIdleShape::mouseReleaseEvent(QMouseEvent* event)
{
    // A press dragged off the strip and let go there does nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_clicked)
        m_clicked();
    QWidget::mouseReleaseEvent(event);
}

} // namespace vesk
