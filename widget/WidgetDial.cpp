/*
 * Draws a module's reading as a round gauge in one of three forms. form() picks one from the
 * module and the look, and paint() hands over to a separate dial type or to paintFlat(). The flat
 * form builds its tones from the look's foreground at different opacities, and its value arc comes
 * from valueSweep().
 */
#include "widget/WidgetDial.h"

#include "shared/design/FittedText.h"
#include "shared/design/InstrumentDialFace.h"
#include "shared/design/Shapes.h"
#include "widget/ClockwiseArc.h"
#include "widget/RouteDial.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

// The track covers 270 of 360 degrees, leaving a gap of 90. Track and value arc share the start
// angle, so the value lies exactly over the track.
constexpr double trackSweep = 270;
constexpr double trackStart = 135;

} // namespace

WidgetDial::Form WidgetDial::form(const WidgetLook& look) const
{
    // Tested before the look, so the network keeps its route dial when tinted as well.
    if (module == Module::network)
        return Form::route;
    return look.shownInFull() ? Form::instrument : Form::flat;
}

double WidgetDial::strokeWidth() const
{
    // A dial of 100 gets a stroke of 3.5; below a size of about 57 the floor of 2 takes over.
    return std::max(0.035 * size, 2.0);
}

std::optional<double> WidgetDial::valueSweep(std::optional<double> fraction)
{
    // NaN has to be caught before the clamp, which would let it through because its comparisons
    // are all false.
    if (!fraction || std::isnan(*fraction))
        return std::nullopt;
    // For example 0.42 gives 113.4 degrees, 1.3 is held at 270 and -0.2 at 0.
    return std::clamp(*fraction, 0.0, 1.0) * trackSweep;
}

void WidgetDial::paint(QPainter& painter, const WidgetLook& look) const
{
    switch (form(look)) {
    case Form::route:
        RouteDial{reading, size}.paint(painter, look);
        return;
    case Form::instrument: {
        const InstrumentDialFace face{
            module, reading, size, reading.fraction, reading.value, false, module == Module::audio};
        face.paint(painter, Environment{look.finish, look.scheme, false});
        return;
    }
    case Form::flat:
        paintFlat(painter, look);
        return;
    }
}

void WidgetDial::paintFlat(QPainter& painter, const WidgetLook& look) const
{
    const double s = size;
    const QRectF square(0, 0, s, s);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    Shapes::strokeInsideEllipse(painter, square, Shapes::borderPen(look.primary(0.3), 1));

    // An inset of 9% on each side: a dial of 100 has its track in a square of 82, clear of the
    // outer ring.
    const QRectF track = square.adjusted(0.09 * s, 0.09 * s, -0.09 * s, -0.09 * s);
    QPen pen(look.primary(0.25), strokeWidth(), Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(pen);
    painter.drawPath(clockwiseArc(track, trackStart, trackSweep));
    // A sweep of zero is skipped because the round caps could still leave a dot on the track.
    if (const auto sweep = valueSweep(reading.fraction); sweep && *sweep > 0) {
        pen.setColor(look.primary());
        painter.setPen(pen);
        painter.drawPath(clockwiseArc(track, trackStart, *sweep));
    }

    const FittedText value(reading.value, TextStyle{0.235 * s, QFont::DemiBold, Fonts::Design::standard, 0, 0.5});
    value.draw(painter, Shapes::centredSquare(square, s).adjusted(0.145 * s, 0, -0.145 * s, 0), look.foreground);
    painter.restore();
}

} // namespace vesk
