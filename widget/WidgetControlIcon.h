#pragma once

#include "widget/WidgetChassis.h"

#include <QString>

namespace vesk {

// The round glyph inside every intent button: filled in the signal colour when prominent and
// shown in full colour, else a faint disc the desktop can tint.
struct WidgetControlIcon {
    QString icon;
    bool prominent = false;

    static constexpr double glyphSize = 12;

    double side() const { return prominent ? 34 : 29; }
    bool filled(const WidgetLook& look) const;
    QColor glyphColor(const WidgetLook& look) const;

    // Draws centred in `rect`.
    void paint(QPainter& painter, const QRectF& rect, const WidgetLook& look) const;
};

} // namespace vesk
