#include "shared/design/GraphiteFaces.h"

#include "shared/design/FinishPalette.h"
#include "shared/design/FittedText.h"
#include "shared/design/Shadows.h"
#include "shared/design/Shapes.h"
#include "shared/design/Symbols.h"
#include "shared/design/TelvarMark.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

QColor grey(double level, double opacity = 1)
{
    QColor color = Finish::grey(level);
    color.setAlphaF(float(opacity));
    return color;
}

QColor black(double opacity)
{
    return grey(0, opacity);
}

QPointF polar(QPointF centre, double radius, double radians)
{
    return centre + QPointF(radius * std::cos(radians), radius * std::sin(radians));
}

// The straight mark from `from` to `to` out from the centre along an angle in radians.
void mark(QPainter& painter, QPointF centre, double radians, double from, double to, const QPen& pen)
{
    painter.setPen(pen);
    painter.drawLine(polar(centre, from, radians), polar(centre, to, radians));
}

QLinearGradient diagonal(const QRectF& rect)
{
    return QLinearGradient(rect.topLeft(), rect.bottomRight());
}

} // namespace

void GraphiteDialFace::paint(QPainter& painter, const Environment& environment) const
{
    paintBody(painter);
    paintMoving(painter, environment);
}

void GraphiteDialFace::paintBody(QPainter& painter) const
{
    const double s = size;
    const QRectF frame(0, 0, s, s);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    // The bezel with its drop shadow.
    QPainterPath bezel;
    bezel.addEllipse(frame);
    Shadows::draw(painter, bezel, black(0.6), 4, QPointF(0, 3));
    QLinearGradient bezelFill = diagonal(frame);
    bezelFill.setColorAt(0, grey(0.36));
    bezelFill.setColorAt(0.3, grey(0.13));
    bezelFill.setColorAt(1, grey(0.06));
    painter.fillPath(bezel, bezelFill);
    Shapes::strokeInsideEllipse(painter, frame, QPen(grey(0.37, 0.55), 1));

    // The face well.
    const QRectF well = frame.adjusted(2.5, 2.5, -2.5, -2.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(grey(0.071));
    painter.drawEllipse(well);
    Shapes::strokeInsideEllipse(painter, well, QPen(black(0.8), 1));

    // The scale stands still while nothing lights it.
    if (!engaged)
        paintScale(painter);

    // The knob skirt.
    const QRectF skirt = Shapes::centredSquare(frame, 0.7 * s);
    painter.setPen(Qt::NoPen);
    painter.setBrush(grey(0.115));
    painter.drawEllipse(skirt);
    Shapes::strokeInsideEllipse(painter, skirt, QPen(Qt::black, 1.2));

    // The knob cap, inside the grip's ridges.
    const QRectF cap = Shapes::centredSquare(frame, 0.61 * s);
    QLinearGradient capFill = diagonal(cap);
    capFill.setColorAt(0, grey(0.22));
    capFill.setColorAt(0.5, grey(0.153));
    capFill.setColorAt(1, grey(0.12));
    painter.setPen(Qt::NoPen);
    painter.setBrush(capFill);
    painter.drawEllipse(cap);
    QLinearGradient capRim(cap.topLeft(), cap.bottomLeft());
    capRim.setColorAt(0, grey(0.34));
    capRim.setColorAt(1, grey(0.1));
    Shapes::strokeInsideEllipse(painter, cap, QPen(QBrush(capRim), 1));

    // The mark below the centre, clear of the label above it.
    const QPointF c = frame.center();
    const QRectF markBox(c.x() - 0.0525 * s, c.y() + 0.15 * s - 0.043 * s, 0.105 * s, 0.086 * s);
    const QPainterPath markPath = TelvarMark{}.path(markBox);
    painter.fillPath(markPath.translated(0, 0.65), grey(1, 0.38));
    painter.fillPath(markPath, black(0.72));

    // The scale ends, outside the ticks' reach.
    const TextStyle ends{7, QFont::Medium, Fonts::Design::monospaced};
    const QRectF row(c.x() - 0.28 * s, c.y() + 0.326 * s - 6, 0.56 * s, 12);
    FittedText(QStringLiteral("0"), ends).draw(painter, row, grey(0.58), Qt::AlignLeft);
    FittedText(QStringLiteral("100"), ends).draw(painter, row, grey(0.58), Qt::AlignRight);
    painter.restore();
}

void GraphiteDialFace::paintScale(QPainter& painter) const
{
    const double s = size;
    const QPointF c(s / 2, s / 2);
    for (int i = 0; i < tickCount; ++i) {
        const bool major = i % 6 == 0;
        const bool lit = engaged && value && *value >= double(i) / (tickCount - 1);
        const QColor color = major ? grey(lit ? 0.99 : 0.66) : grey(lit ? 0.8 : 0.32);
        const double angle = (135.0 + i * 270.0 / (tickCount - 1)) * M_PI / 180.0;
        mark(painter, c, angle, (major ? 0.39 : 0.418) * s, 0.462 * s,
            QPen(color, major ? 1.2 : 0.75, Qt::SolidLine, Qt::RoundCap));
    }
}

void GraphiteDialFace::paintMoving(QPainter& painter, const Environment& environment) const
{
    const double s = size;
    const QRectF frame(0, 0, s, s);
    const QPointF c = frame.center();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    // The scale, lit up to the level while engaged.
    if (engaged)
        paintScale(painter);

    // The grip: the knurl turns with the level; ridges above the centre line catch the light.
    const double turn = value ? *value * 270.0 : 0.0;
    for (int i = 0; i < ridgeCount; ++i) {
        const double angle = (i * 360.0 / ridgeCount + turn) * M_PI / 180.0;
        const QColor color = std::sin(angle) < 0 ? grey(0.26) : grey(0.07);
        mark(painter, c, angle, 0.314 * s, 0.338 * s, QPen(color, 1, Qt::SolidLine, Qt::FlatCap));
    }

    // The pointer, turned about the centre with the level.
    if (value) {
        painter.save();
        painter.translate(c);
        painter.rotate(*value * 270.0 - 135.0);
        painter.fillPath(Shapes::capsule(QRectF(-1, -0.354 * s - 3.5, 2, 7)), signal(environment.finish));
        painter.restore();
    }

    // The label above the centre.
    const double labelSize = (label == u"Muted" ? 0.133 : 0.205) * s;
    const FittedText text(label, TextStyle{labelSize, QFont::DemiBold, Fonts::Design::standard, -0.65, 0.4});
    text.draw(painter, QRectF(c.x() - 0.25 * s, c.y() - 0.03 * s - s / 2, 0.5 * s, s), metal(environment.finish));
    painter.restore();
}

void GraphiteStatusFace::paint(QPainter& painter, const Environment& environment) const
{
    const double s = size;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const FittedText status(
        reading.value, TextStyle{std::max(0.12 * s, 9.0), QFont::Medium, Fonts::Design::standard, 0, 0.6});
    const double wellSide = 0.72 * s;
    // The status line counts from the top of its capitals down to its descent. Its line box would
    // add the ascent's room for accents, and at 50 points the well, the gap and a 9-point line
    // box no longer fit the face, so the text was cut at the bottom edge.
    const double scale = status.scaleFor(s);
    const double textHeight = status.capHeight(scale) + status.descent(scale);
    const double top = (s - (wellSide + 5 + textHeight)) / 2;

    const QRectF well((s - wellSide) / 2, top, wellSide, wellSide);
    QLinearGradient fill = diagonal(well);
    fill.setColorAt(0, VeskFinishColors::gray());
    fill.setColorAt(1, grey(0.07));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(well);
    Shapes::strokeInsideEllipse(painter, well, QPen(grey(1, 0.22), 1));
    const double symbolSide = Symbols::side(0.31 * s);
    Symbols::draw(
        painter, icon(module), Shapes::centredSquare(well, symbolSide), metal(environment.finish), QFont::Light);

    const double baseline = well.bottom() + 5 + status.capHeight(scale);
    const double x = (s - std::min(status.width(scale), s)) / 2;
    status.drawAtBaseline(painter, x, baseline, s, Finish::secondary(environment.scheme));
    painter.restore();
}

} // namespace vesk
