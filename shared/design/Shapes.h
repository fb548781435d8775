#pragma once

#include <QPainterPath>
#include <QPen>
#include <QRectF>

class QBrush;
class QPainter;

namespace vesk::Shapes {

// A rounded rectangle whose corners ease into the edges (no kink in curvature where a circular arc
// would meet the straight line): each corner is a superellipse quadrant that reaches 1.528 radii
// along both edges, shortened when the rectangle is too small for it.
QPainterPath continuousRoundedRect(const QRectF& rect, double radius);

// A rectangle with fully rounded short ends.
QPainterPath capsule(const QRectF& rect);

// Borders drawn inside a shape: the shape is inset by half the pen's width before it is stroked, so
// the whole line lies within the shape's frame.
void strokeInsideRoundedRect(QPainter& painter, const QRectF& rect, double radius, const QPen& pen);
void strokeInsideEllipse(QPainter& painter, const QRectF& rect, const QPen& pen);

// A pen with the butt caps, miter joins and miter limit 10 of the borders.
QPen borderPen(const QBrush& brush, double width);

// A centred square of `side` in `rect`, and a circle of `diameter` about `centre`.
QRectF centredSquare(const QRectF& rect, double side);
QRectF circle(QPointF centre, double diameter);

} // namespace vesk::Shapes
