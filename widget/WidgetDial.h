#pragma once

#include "shared/InstrumentReading.h"
#include "shared/Module.h"
#include "widget/WidgetChassis.h"

#include <optional>

namespace vesk {

// The round instrument of one module's reading: the route dial for the network, the full
// instrument face when the widget is shown in full colour on its plate, else a flat gauge the
// desktop can tint.
struct WidgetDial {
    Module module = Module::audio;
    InstrumentReading reading;
    double size = 100;

    enum class Form { route, instrument, flat };
    Form form(const WidgetLook& look) const;

    // The flat gauge's stroke width and the sweep of its value arc in degrees (of the track's
    // 270): none without a fraction or for one that is not a number, which says nothing of the level.
    double strokeWidth() const;
    static std::optional<double> valueSweep(std::optional<double> fraction);

    // Draws into the square (0, 0, size, size).
    void paint(QPainter& painter, const WidgetLook& look) const;

private:
    void paintFlat(QPainter& painter, const WidgetLook& look) const;
};

} // namespace vesk
