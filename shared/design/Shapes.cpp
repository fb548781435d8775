#include "shared/design/Shapes.h"

#include <QBrush>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vesk::Shapes {

namespace {

// How far a continuous corner reaches along each edge, in radii, and the superellipse exponent that
// keeps its depth at the diagonal that of a circular corner of the same radius.
constexpr double cornerReach = 1.528665;
constexpr double exponent = 3.26;
constexpr int cornerSteps = 18;

// One corner from the end of one edge to the start of the next. `corner` is the rectangle's corner
// point, `along` and `across` the unit directions of the incoming and outgoing edges.
void addCorner(QPainterPath& path, QPointF corner, QPointF along, QPointF across, double reach)
{
    // The quadrant of |x|^n + |y|^n = 1 from (0, 1) to (1, 0), in a frame centred one reach in from
    // both edges, x along the incoming edge and y against the outgoing one.
    const QPointF origin = corner - along * reach + across * reach;
    for (int i = 1; i <= cornerSteps; ++i) {
        const double t = (M_PI / 2.0) * double(i) / cornerSteps;
        const double x = std::pow(std::max(0.0, std::sin(t)), 2.0 / exponent);
        const double y = std::pow(std::max(0.0, std::cos(t)), 2.0 / exponent);
        path.lineTo(origin + along * (reach * x) - across * (reach * y));
    }
}

} // namespace

QPainterPath continuousRoundedRect(const QRectF& rect, double radius)
{
    QPainterPath path;
    if (rect.isEmpty())
        return path;
    const double reach = std::clamp(radius * cornerReach, 0.0, std::min(rect.width(), rect.height()) / 2.0);
    if (reach <= 0) {
        path.addRect(rect);
        return path;
    }
    const QPointF right(1, 0), down(0, 1), left(-1, 0), up(0, -1);
    path.moveTo(rect.left() + reach, rect.top());
    path.lineTo(rect.right() - reach, rect.top());
    addCorner(path, rect.topRight(), right, down, reach);
    path.lineTo(rect.right(), rect.bottom() - reach);
    addCorner(path, rect.bottomRight(), down, left, reach);
    path.lineTo(rect.left() + reach, rect.bottom());
    addCorner(path, rect.bottomLeft(), left, up, reach);
    path.lineTo(rect.left(), rect.top() + reach);
    addCorner(path, rect.topLeft(), up, right, reach);
    path.closeSubpath();
    return path;
}

QPainterPath capsule(const QRectF& rect)
{
    QPainterPath path;
    const double r = std::min(rect.width(), rect.height()) / 2.0;
    path.addRoundedRect(rect, r, r);
    return path;
}

void strokeInsideRoundedRect(QPainter& painter, const QRectF& rect, double radius, const QPen& pen)
{
    const double half = pen.widthF() / 2.0;
    painter.save();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(continuousRoundedRect(rect.adjusted(half, half, -half, -half), std::max(0.0, radius - half)));
    painter.restore();
}

void strokeInsideEllipse(QPainter& painter, const QRectF& rect, const QPen& pen)
{
    const double half = pen.widthF() / 2.0;
    painter.save();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(rect.adjusted(half, half, -half, -half));
    painter.restore();
}

QPen borderPen(const QBrush& brush, double width)
{
    QPen pen(brush, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    return pen;
}

QRectF centredSquare(const QRectF& rect, double side)
{
    return QRectF(rect.center().x() - side / 2.0, rect.center().y() - side / 2.0, side, side);
}

QRectF circle(QPointF centre, double diameter)
{
    return QRectF(centre.x() - diameter / 2.0, centre.y() - diameter / 2.0, diameter, diameter);
}

} // namespace vesk::Shapes
