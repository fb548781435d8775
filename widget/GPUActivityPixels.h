#pragma once

#include "widget/WidgetChassis.h"

#include <QRectF>

namespace vesk {

// The GPU's activity as 36 cells in 12 columns of 3, lit column by column from the top left.
struct GPUActivityPixels {
    double fraction = 0;

    static constexpr int columns = 12;
    static constexpr int rows = 3;
    static constexpr double cell = 4;
    static constexpr double spacing = 3;
    static constexpr double width = columns * cell + (columns - 1) * spacing; // 81
    static constexpr double height = rows * cell + (rows - 1) * spacing;      // 18

    int lit() const;
    // Cell `index` (column × 3 + row) in a grid whose top-left corner is at the origin.
    static QRectF cellRect(int index);

    // Draws the grid at the leading edge of `rect`, vertically centred.
    void paint(QPainter& painter, const QRectF& rect, const WidgetLook& look) const;
};

} // namespace vesk
