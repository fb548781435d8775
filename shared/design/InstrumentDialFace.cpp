/*
 * Paints a round instrument from proportions of its size, so one set of factors serves each scale.
 * The layers go down in a fixed order, body, gauge, hub and centre, and the later ones cover the
 * earlier. Track, level arc, ticks and indicator share one geometry: 270 degrees clockwise from
 * the lower left to the lower right. Each layer saves and restores the painter, so it can also be
 * painted by itself.
 */
#include "shared/design/InstrumentDialFace.h"

#include "shared/design/FinishPalette.h"
#include "shared/design/FittedText.h"
#include "shared/design/Shadows.h"
#include "shared/design/Shapes.h"
#include "shared/design/Symbols.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace vesk {

// Modules outside this list get no track, ticks or level arc, even when a value is set. The
// indicator does not ask here: it needs only its flag and a value.
bool InstrumentDialFace::hasGauge(Module module)
{
    switch (module) {
    case Module::audio:
    case Module::power:
    case Module::storage:
    case Module::cpu:
    case Module::gpu:
        return true;
    default:
        return false;
    }
}

QString InstrumentDialFace::centreSymbol() const
{
    // For weather the first note serves as the symbol's name; with no notes or an empty first one,
    // the module's own icon is used.
    if (module == Module::weather && !reading.notes.empty() && !reading.notes.front().isEmpty())
        return reading.notes.front();
    if (module == Module::network) {
        // Tested before the detail, so an offline network shows the slashed symbol even if the
        // detail still mentions Wi-Fi. The value must match exactly.
        if (reading.value == u"Offline")
            return QStringLiteral("wifi.slash");
        if (reading.detail.contains(QStringLiteral("Wi-Fi"), Qt::CaseSensitive))
            return QStringLiteral("wifi");
        return QStringLiteral("network");
    }
    return icon(module);
}

void InstrumentDialFace::paint(QPainter& painter, const Environment& environment) const
{
    paintBody(painter, environment);
    paintGauge(painter, environment);
    paintHub(painter, environment);
    paintCentre(painter, environment);
}

namespace {

QColor pickFor(const Environment& environment, double darkLevel, double lightLevel)
{
    return Finish::grey(environment.scheme == ColorScheme::dark ? darkLevel : lightLevel);
}

} // namespace

void InstrumentDialFace::paintBody(QPainter& painter, const Environment& environment) const
{
    auto pick = [&](double darkLevel, double lightLevel) { return pickFor(environment, darkLevel, lightLevel); };
    const double s = size;
    const QRectF frame(0, 0, s, s);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    // The disc.
    painter.setPen(Qt::NoPen);
    painter.setBrush(pick(0.055, 0.975));
    painter.drawEllipse(frame);
    Shapes::strokeInsideEllipse(painter, frame, QPen(pick(0.21, 0.87), 1));

    // The gauge's track.
    if (hasGauge(module)) {
        painter.setBrush(Qt::NoBrush);
        // The small form is tested first, so a compact dial under 60 also gets the thinnest track.
        const double track = small() ? 1.1 : compact ? 1.8 : 2.6;
        painter.strokePath(arc(1), QPen(pick(0.27, 0.83), track, Qt::SolidLine, Qt::RoundCap));
    }
    painter.restore();
}

void InstrumentDialFace::paintGauge(QPainter& painter, const Environment& environment) const
{
    if (!hasGauge(module))
        return;
    const bool dark = environment.scheme == ColorScheme::dark;
    auto pick = [&](double darkLevel, double lightLevel) { return pickFor(environment, darkLevel, lightLevel); };
    const double s = size;
    const QPointF c(s / 2, s / 2);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The ticks lit up to the level, clear of the track inside them.
    const int n = tickCount();
    // Both ends are included, so 24 steps draw 25 ticks. At a value of 0.5 the ticks 0 to 12 are
    // lit. At 0 none is, which is why the value is also tested against zero: tick 0 would
    // otherwise pass.
    for (int i = 0; i <= n; ++i) {
        const bool major = compact ? i % 3 == 0 : i % 4 == 0;
        const bool lit = value && *value > 0 && *value >= double(i) / n;
        const double width = small() ? 0.65 : major ? 1.2 : 0.75;
        // With y pointing down, growing angles run clockwise: 135 degrees is the lower left, tick
        // 12 of 24 falls on 270, the top, and the last on 405, the lower right.
        const double angle = (135.0 + i * 270.0 / n) * M_PI / 180.0;
        const double inner = (major ? 0.419 : 0.437) * s, outer = 0.461 * s;
        painter.setPen(QPen(lit ? pick(0.7, 0.35) : pick(0.27, 0.83), width, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(c + QPointF(inner * std::cos(angle), inner * std::sin(angle)),
            c + QPointF(outer * std::cos(angle), outer * std::sin(angle)));
    }
    // The level over the track.
    if (value && *value > 0) {
        painter.setBrush(Qt::NoBrush);
        const double width = small() ? 1.2 : compact ? 2 : 2.6;
        const QColor color =
            environment.finish == VeskFinish::graphite && dark ? VeskFinishColors::yellow() : pick(0.965, 0.07);
        // A value over 1 stops at the full arc, since a longer sweep would run into the gap at the
        // bottom.
        painter.strokePath(arc(std::min(*value, 1.0)), QPen(color, width, Qt::SolidLine, Qt::RoundCap));
    }
    painter.restore();
}

void InstrumentDialFace::paintHub(QPainter& painter, const Environment& environment) const
{
    const bool dark = environment.scheme == ColorScheme::dark;
    const double s = size;
    const QRectF frame(0, 0, s, s);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // At size 100 the hub's radius is 32, inside the track's 37.7, so the hub leaves the gauge
    // uncovered.
    const QRectF hub = Shapes::centredSquare(frame, 0.64 * s);
    QPainterPath hubPath;
    hubPath.addEllipse(hub);
    QColor shadow(Qt::black);
    shadow.setAlphaF(dark ? 0.5f : 0.13f);
    // The shadow goes down before the fill, which then covers the part of it under the hub.
    Shadows::draw(painter, hubPath, shadow, 0.036 * s, QPointF(0, 0.026 * s));
    QLinearGradient fill(hub.topLeft(), hub.bottomRight());
    fill.setColorAt(0, dark ? Finish::grey(0.23) : Finish::grey(1.0));
    fill.setColorAt(1, dark ? Finish::grey(0.1) : Finish::grey(0.926));
    painter.fillPath(hubPath, fill);
    Shapes::strokeInsideEllipse(painter, hub, QPen(dark ? Finish::grey(0.26) : Finish::grey(1.0), 1));
    painter.restore();
}

void InstrumentDialFace::paintCentre(QPainter& painter, const Environment& environment) const
{
    auto pick = [&](double darkLevel, double lightLevel) { return pickFor(environment, darkLevel, lightLevel); };
    const double s = size;
    const QRectF frame(0, 0, s, s);
    const QPointF c = frame.center();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    // The indicator on the hub, turned with the level.
    if (indicator && value) {
        // The width has a floor of 1: at size 100 the factor alone would give 0.97.
        const double width = std::max(0.0097 * s, 1.0), length = 0.036 * s;
        painter.save();
        painter.translate(c);
        // The capsule is laid out pointing straight up, so a value of 0 turns it to -135 degrees,
        // 0.5 leaves it upright and 1 turns it to 135, in step with the gauge. The inner save and
        // restore keep this turn away from the figure.
        painter.rotate(*value * 270.0 - 135.0);
        painter.fillPath(
            Shapes::capsule(QRectF(-width / 2, -0.275 * s - length / 2, width, length)), pick(0.965, 0.07));
        painter.restore();
    }

    // The figure or the symbol.
    if (showsSymbol()) {
        Symbols::draw(painter, centreSymbol(), Shapes::centredSquare(frame, Symbols::side(0.21 * s)), pick(0.965, 0.07),
            QFont::Medium);
    } else {
        // The type is relatively larger on small dials: 13 at size 50 against 22 at size 100. The
        // box is 0.59 of the size wide, a little narrower than the hub.
        const FittedText text(
            label, TextStyle{(small() ? 0.26 : 0.22) * s, QFont::Medium, Fonts::Design::standard, -0.008 * s, 0.4});
        text.draw(painter, QRectF(c.x() - 0.295 * s, 0, 0.59 * s, s), pick(0.965, 0.07));
    }
    painter.restore();
}

QPainterPath InstrumentDialFace::arc(double fraction) const
{
    // Arcs run clockwise on screen from the lower left; Qt counts angles the other way.
    const double s = size;
    // The inset puts the ring's radius at 0.377 of the size, inside the ticks, which start at
    // 0.419. A fraction of 0.5 sweeps 135 degrees and ends at the top.
    const QRectF ring = QRectF(0, 0, s, s).adjusted(0.123 * s, 0.123 * s, -0.123 * s, -0.123 * s);
    QPainterPath path;
    path.arcMoveTo(ring, -135);
    path.arcTo(ring, -135, -270 * fraction);
    return path;
}

} // namespace vesk
