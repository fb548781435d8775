/*
 * Paints the dial from back to front: the face and its rings, the dashed route, the hub with its
 * symbol, then the status dot. Positions are fractions of size, so the dial scales as a whole,
 * while the pen widths stay fixed. The texts in the reading choose the symbol and the dot's
 * colour.
 */
#include "widget/RouteDial.h"

#include "shared/design/Shapes.h"
#include "shared/design/Symbols.h"

#include <QPainter>

#include <algorithm>

namespace vesk {

bool RouteDial::connected() const
{
    return reading.value == QLatin1String("Connected");
}

QString RouteDial::symbol() const
{
    // Offline is tested first, so it wins even when the detail still names a transport. A detail
    // naming both Wi-Fi and Ethernet gives the Wi-Fi symbol.
    if (reading.value == QLatin1String("Offline"))
        return QStringLiteral("wifi.slash");
    if (reading.detail.contains(QLatin1String("Wi-Fi")))
        return QStringLiteral("wifi");
    if (reading.detail.contains(QLatin1String("Ethernet")))
        return QStringLiteral("cable.connector");
    return QStringLiteral("network");
}

double RouteDial::dotDiameter() const
{
    // The floor takes over below size 60: size 100 gives 5, while size 40 would give 2 and gets 3.
    return std::max(0.05 * size, 3.0);
}

QColor RouteDial::dotColor(const WidgetLook& look) const
{
    return connected() ? look.palette().accent() : look.primary(0.45);
}

void RouteDial::paint(QPainter& painter, const WidgetLook& look) const
{
    const double s = size;
    const WidgetPalette palette = look.palette();
    const QRectF square(0, 0, s, s);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.primary(0.055));
    painter.drawEllipse(square);
    Shapes::strokeInsideEllipse(painter, square, Shapes::borderPen(palette.line(), 0.8));
    // The insets apply to each side, so at size 100 this ring is 80 across and the next one 62.
    Shapes::strokeInsideEllipse(
        painter, square.adjusted(0.1 * s, 0.1 * s, -0.1 * s, -0.1 * s), Shapes::borderPen(palette.line(), 0.7));
    Shapes::strokeInsideEllipse(
        painter, square.adjusted(0.19 * s, 0.19 * s, -0.19 * s, -0.19 * s), Shapes::borderPen(palette.line(), 0.7));

    // Flat caps keep dashes and gaps equal; square caps would lengthen each dash by half a line
    // width at both ends.
    QPen route(palette.line(), 1, Qt::CustomDashLine, Qt::FlatCap);
    route.setDashPattern({2, 2}); // in line widths, and the line is 1 point wide
    painter.setPen(route);
    painter.drawLine(QPointF(0.5 * s, 0.5 * s), QPointF(0.74 * s, 0.18 * s));

    // Clears the dashed pen, which would otherwise outline the hub and the dot.
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.primary(0.045));
    painter.drawEllipse(Shapes::circle(square.center(), 0.42 * s));
    const double glyph = Symbols::side(0.21 * s);
    Symbols::draw(painter, symbol(), Shapes::centredSquare(square, glyph), look.foreground, QFont::Medium);

    painter.setBrush(dotColor(look));
    // The offset from the centre lands on the end of the route line: at size 100, (50 + 24, 50 -
    // 32) is (74, 18). Move both together.
    painter.drawEllipse(Shapes::circle(square.center() + QPointF(0.24 * s, -0.32 * s), dotDiameter()));
    painter.restore();
}

} // namespace vesk
