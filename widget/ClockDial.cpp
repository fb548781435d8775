/*
 * Draws an analog dial from fractions of its side, so it scales to any size. The face and the
 * hands are painted separately, which lets a caller keep the face and redraw only the hands;
 * paint() does both in order. Each step covers part of the one before, so their order matters.
 */
#include "widget/ClockDial.h"

#include "shared/design/Shapes.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vesk {

QPainterPath ClockIndices::path(const QRectF& rect) const
{
    const double radius = std::min(rect.width(), rect.height()) / 2;
    const double inner = major ? 0.70 : 0.844;
    const double outer = major ? 0.87 : 0.89;
    const QPointF mid = rect.center();
    QPainterPath path;
    for (int i = 0; i < 60; ++i) {
        // Major keeps the 12 multiples of five, minor the other 48.
        if ((i % 5 == 0) != major)
            continue;
        // Sixty steps make a full turn, so each is pi / 30. Sine gives x and negated cosine gives
        // y, as y points down: position 15 gives pi / 2, which lies at 3 o'clock.
        const double a = i * std::numbers::pi / 30;
        path.moveTo(mid.x() + inner * std::sin(a) * radius, mid.y() - inner * std::cos(a) * radius);
        path.lineTo(mid.x() + outer * std::sin(a) * radius, mid.y() - outer * std::cos(a) * radius);
    }
    return path;
}

ClockDial::Hands ClockDial::hands(Date date, const CalendarContext& calendar)
{
    const QTime time = calendar.local(date).time();
    // An invalid time puts both hands at 12 o'clock.
    const int minute = time.isValid() ? time.minute() : 0;
    const int hour = time.isValid() ? time.hour() : 0;
    // The hour hand moves on with the minutes: 15:30 gives 3.5 hours, so 105 degrees, with the
    // minute hand at 180.
    const double hours = (hour % 12) + minute / 60.0;
    return {hours / 12 * 360, minute / 60.0 * 360};
}

namespace {

void hand(QPainter& painter, QPointF centre, double length, double width, double counterweight, double degrees,
    const QColor& color)
{
    painter.save();
    painter.translate(centre);
    painter.rotate(degrees); // clockwise on screen, y pointing down
    // The hand is drawn pointing up from the origin, with the counterweight reaching below it, so
    // the rotation turns it about the dial's centre.
    painter.fillPath(Shapes::capsule(QRectF(-width / 2, -length, width, length + counterweight)), color);
    painter.restore();
}

QPen roundPen(const QColor& color, double width)
{
    QPen pen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    return pen;
}

} // namespace

void ClockDial::paint(QPainter& painter, double s, const CalendarContext& calendar) const
{
    paintFace(painter, s);
    paintHands(painter, s, calendar);
}

void ClockDial::paintFace(QPainter& painter, double s) const
{
    const QRectF square(0, 0, s, s);
    const QPointF centre = square.center();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette.surface());
    painter.drawEllipse(square);
    Shapes::strokeInsideEllipse(painter, square, Shapes::borderPen(palette.line(), 1));

    QColor minor = palette.secondary();
    minor.setAlphaF(0.62f);
    painter.setBrush(Qt::NoBrush);
    // The minimum widths keep the marks visible on small dials: 0.6 applies below a side of 120,
    // and 1.4 for the hour marks below about 93.
    painter.setPen(roundPen(minor, std::max(0.005 * s, 0.6)));
    painter.drawPath(ClockIndices{false}.path(square));
    painter.setPen(roundPen(palette.ink(), std::max(0.015 * s, 1.4)));
    painter.drawPath(ClockIndices{true}.path(square));

    // The marker spans 0.3505 to 0.4355 of the side above the centre, nearly the same as the hour
    // mark at 12, so it is painted afterwards to cover it.
    const QRectF marker(centre.x() - 0.012 * s, centre.y() - 0.393 * s - 0.0425 * s, 0.024 * s, 0.085 * s);
    painter.fillPath(Shapes::capsule(marker), palette.accent());
    painter.restore();
}

void ClockDial::paintHands(QPainter& painter, double s, const CalendarContext& calendar) const
{
    const QPointF centre = QRectF(0, 0, s, s).center();
    const Hands angles = hands(date, calendar);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    hand(painter, centre, 0.29 * s, 0.038 * s, 0.045 * s, angles.hour, palette.ink());
    hand(painter, centre, 0.39 * s, 0.022 * s, 0.06 * s, angles.minute, palette.ink());
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette.ink());
    // The hub goes over the crossing of the hands, and the accent cap over the hub.
    painter.drawEllipse(Shapes::circle(centre, 0.078 * s));
    painter.setBrush(palette.accent());
    painter.drawEllipse(Shapes::circle(centre, 0.038 * s));
    painter.restore();
}

} // namespace vesk
