#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointF>

class QImage;
class QPainter;

namespace vesk::Shadows {

// Draws the shadow of `shape` (in the painter's coordinates): the shape filled in `color`, blurred
// with a Gaussian of sigma radius / 2, moved by `offset`. Blurred images are made once per shape,
// colour, radius and pixel scale and then reused; a radius of 0 gives a hard shadow.
void draw(QPainter& painter, const QPainterPath& shape, const QColor& color, double radius, QPointF offset);

// The blurred image itself with its top-left corner relative to the shape's frame, for tests and
// for painters that composite it themselves.
QImage image(const QPainterPath& shape, const QColor& color, double radius, double scale, QPointF* topLeft);

} // namespace vesk::Shadows
