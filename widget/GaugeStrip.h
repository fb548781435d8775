#pragma once

#include "widget/WidgetChassis.h"

#include <QRectF>

#include <vector>

namespace vesk {

// The segmented strip of a reading's fraction: 24 plain segments, or 12 ending in a battery's
// terminal nub. Lit segments take the indicator colour.
struct GaugeStrip {
    double fraction = 0;
    bool battery = false;

    static constexpr double spacing = 2;
    static constexpr double maximumWidth = 230;
    static constexpr double nubWidth = 2;
    static constexpr double nubHeight = 4;

    int segments() const { return battery ? 12 : 24; }
    int lit() const;
    double height() const { return battery ? 8 : 6; }
    // The strip's width in a column `available` wide.
    static double width(double available);
    // The segments, left to right, in a strip whose top-left corner is at the origin.
    std::vector<QRectF> segmentRects(double width) const;
    QRectF nubRect(double width) const;

    // Draws the strip at the leading edge of `rect`, vertically centred.
    void paint(QPainter& painter, const QRectF& rect, const WidgetLook& look) const;
};

} // namespace vesk
