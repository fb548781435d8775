#pragma once

#include "widget/WidgetChassis.h"

#include <QString>

namespace vesk {

// The title row at the top of a face: the module's symbol in the accent colour, then the title on
// one line, leading-aligned.
struct WidgetHeader {
    QString title;
    QString symbol;

    static constexpr double spacing = 6;
    static constexpr double symbolSize = 11;
    static constexpr double titleSize = 12;

    double height() const;
    // Draws the row vertically centred in `rect`; returns the width it took.
    double paint(QPainter& painter, const QRectF& rect, const WidgetLook& look) const;
};

} // namespace vesk
