#pragma once

#include "shared/CalendarContext.h"
#include "shared/Date.h"
#include "widget/WidgetChassis.h"

#include <QPainterPath>
#include <QRectF>

namespace vesk {

// The hour marks (major) or the minute marks of the dial, as one path of radial segments; position
// 0 is 12 o'clock and the positions run clockwise.
struct ClockIndices {
    bool major = true;

    QPainterPath path(const QRectF& rect) const;
};

// The analog dial: face, ring, marks, the 12 o'clock marker, hour and minute hands, hub and cap.
struct ClockDial {
    Date date;
    WidgetPalette palette;

    // Clockwise degrees from 12 o'clock of the hands at `date` in the calendar's zone.
    struct Hands {
        double hour = 0;
        double minute = 0;
        bool operator==(const Hands&) const = default;
    };
    static Hands hands(Date date, const CalendarContext& calendar);

    // Draws into the square (0, 0, side, side): the face, then the hands over it.
    void paint(QPainter& painter, double side, const CalendarContext& calendar) const;
    // The parts that stay as the time goes: face, ring, marks and the 12 o'clock marker.
    void paintFace(QPainter& painter, double side) const;
    // The parts that move: the hands, with the hub and cap over them.
    void paintHands(QPainter& painter, double side, const CalendarContext& calendar) const;
};

} // namespace vesk
