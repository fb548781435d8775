#pragma once

#include "shared/InstrumentReading.h"
#include "widget/WidgetChassis.h"

namespace vesk {

// The network module's dial: two scale rings, a dashed route line to a status dot that lights in
// the accent colour while connected, and the route's symbol in the hub.
struct RouteDial {
    InstrumentReading reading;
    double size = 100;

    bool connected() const;
    // "wifi.slash" offline, else "wifi", "cable.connector" or "network" by the route's transport.
    QString symbol() const;
    double dotDiameter() const;
    QColor dotColor(const WidgetLook& look) const;

    // Draws into the square (0, 0, size, size).
    void paint(QPainter& painter, const WidgetLook& look) const;
};

} // namespace vesk
