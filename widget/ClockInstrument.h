#pragma once

#include "shared/CalendarContext.h"
#include "shared/design/FittedText.h"
#include "widget/ClockEntry.h"
#include "widget/WidgetChassis.h"

#include <QRectF>
#include <QSizeF>

namespace vesk {

// The clock's layout per family and its three text lines: the dial beside or above the digital
// time, and in the medium and large families the header, the date and the zone.
struct ClockInstrument {
    const ClockEntry& entry;
    CalendarContext calendar;

    // The dial's side for a content area: a share of the width and height by family, at least 1.
    static double dialSide(platform::widgets::WidgetFamily family, QSizeF area);

    QString digitalTime() const;
    QString dateLine() const;
    QString zoneLine() const;
    // What the face reads out: its texts, the header's title first where it shows one.
    QString accessibleText(platform::widgets::WidgetFamily family) const;

    // Where the dial goes in `area`, the content rectangle.
    QRectF dialRect(platform::widgets::WidgetFamily family, const QRectF& area) const;
    void paint(QPainter& painter, const QRectF& area, const WidgetLook& look) const;
    // `paint` in two layers: what stays from minute to minute (the dial's face), and over it what
    // the time moves (the hands and the text lines).
    void paintStill(QPainter& painter, const QRectF& area, const WidgetLook& look) const;
    void paintMoving(QPainter& painter, const QRectF& area, const WidgetLook& look) const;

    static TextStyle timeStyle(platform::widgets::WidgetFamily family);
};

} // namespace vesk
