/*
 * Builds an open arc, moving to its start first so that arcTo adds no line from the origin.
 */
#include "widget/ClockwiseArc.h"

namespace vesk {

QPainterPath clockwiseArc(const QRectF& rect, double start, double sweep)
{
    QPainterPath path;
    path.arcMoveTo(rect, qtDegrees(start));
    path.arcTo(rect, qtDegrees(start), qtDegrees(sweep));
    return path;
}

} // namespace vesk
