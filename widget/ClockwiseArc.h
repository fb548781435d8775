#pragma once

#include <QPainterPath>
#include <QRectF>

namespace vesk {

// The widgets measure angles clockwise on screen from the 3 o'clock point; Qt measures them
// counter-clockwise. These turn one into the other.
constexpr double qtDegrees(double clockwiseDegrees)
{
    return -clockwiseDegrees;
}

// The open arc of the ellipse in `rect` from `start` through `sweep` degrees, both clockwise.
QPainterPath clockwiseArc(const QRectF& rect, double start, double sweep);

} // namespace vesk
