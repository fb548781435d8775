#pragma once

#include "shared/InstrumentReading.h"
#include "shared/Module.h"
#include "shared/design/ViewEnvironment.h"

#include <QString>

#include <optional>

class QPainter;

namespace vesk {

// The graphite dial: a dark knob in a bezel with a printed 25-tick scale that lights up to the
// level while the dial is engaged, a knurled grip that turns with the level, a pointer in the
// finish's signal colour, the label in its metal colour and the maker's mark below it.
struct GraphiteDialFace {
    static constexpr int tickCount = 25;
    static constexpr int ridgeCount = 56;

    double size = 100;
    std::optional<double> value;
    QString label;
    bool engaged = false;

    // Draws into the square (0, 0, size, size) of the painter: the body, then what moves over it.
    void paint(QPainter& painter, const Environment& environment) const;
    // What stays as it is while the level changes (the bezel, the knob, the mark, the scale's ends,
    // and the scale itself while nothing lights it); it depends on the size and `engaged` alone.
    void paintBody(QPainter& painter) const;
    // The lit scale, the grip, the pointer and the label.
    void paintMoving(QPainter& painter, const Environment& environment) const;

private:
    void paintScale(QPainter& painter) const;
};

// The graphite face of a module without a level: its symbol in a dark well over its status text.
struct GraphiteStatusFace {
    Module module = Module::network;
    InstrumentReading reading;
    double size = 100;

    void paint(QPainter& painter, const Environment& environment) const;
};

} // namespace vesk
