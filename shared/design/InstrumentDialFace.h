#pragma once

#include "shared/InstrumentReading.h"
#include "shared/Module.h"
#include "shared/design/ViewEnvironment.h"

#include <QPainterPath>
#include <QString>

#include <optional>

class QPainter;

namespace vesk {

// The plain instrument face that follows the view's colour scheme: a disc, a 270-degree gauge for
// modules with a level, a raised hub, an optional indicator and the figure (or the module's
// symbol) in the middle. The finish only colours the level arc.
struct InstrumentDialFace {
    Module module = Module::audio;
    InstrumentReading reading;
    double size = 100;
    std::optional<double> value;
    QString label;
    bool compact = false;
    bool indicator = false;

    // Audio, power, storage, cpu and gpu draw a gauge.
    static bool hasGauge(Module module);

    bool small() const { return size < 60; }
    int tickCount() const { return small() ? 8 : compact ? 12 : 24; }
    bool showsSymbol() const { return compact || module == Module::network; }
    // The symbol in the middle when `showsSymbol`.
    QString centreSymbol() const;

    // Draws into the square (0, 0, size, size) of the painter, in four layers one over the other:
    // the body (the disc and the gauge's track), the gauge (the ticks and the level), the hub with
    // its shadow, and the centre (the indicator and the figure or symbol). The body and the hub
    // depend on the size, the form and the scheme alone.
    void paint(QPainter& painter, const Environment& environment) const;
    void paintBody(QPainter& painter, const Environment& environment) const;
    void paintGauge(QPainter& painter, const Environment& environment) const;
    void paintHub(QPainter& painter, const Environment& environment) const;
    void paintCentre(QPainter& painter, const Environment& environment) const;

private:
    QPainterPath arc(double fraction) const;
};

} // namespace vesk
