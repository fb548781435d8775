/*
 * Divides a strip into equal segments and paints the first ones as lit, with litCount deciding how
 * many. The battery form reserves room for a nub at the right end. Painting first limits the
 * width, then feeds that same width to the segments and the nub so that they line up.
 */
#include "widget/GaugeStrip.h"

#include "shared/design/Shapes.h"
#include "widget/LitCount.h"

#include <QPainter>

#include <algorithm>

namespace vesk {

int GaugeStrip::lit() const
{
    return litCount(fraction, segments());
}

double GaugeStrip::width(double available)
{
    // A negative width becomes 0, and a wide column leaves the strip at its maximum.
    return std::clamp(available, 0.0, maximumWidth);
}

std::vector<QRectF> GaugeStrip::segmentRects(double width) const
{
    const int count = segments();
    // The nub and its gap come off the row before the segments share it.
    const double row = battery ? width - spacing - nubWidth : width;
    // A battery strip 230 wide leaves a row of 226; less 11 gaps of 2 that is 204, so each segment
    // is 17 wide. A strip too narrow for its gaps gets segments of zero width.
    const double each = std::max(0.0, (row - spacing * (count - 1)) / count);
    std::vector<QRectF> rects;
    for (int i = 0; i < count; ++i)
        rects.emplace_back(i * (each + spacing), 0, each, height());
    return rects;
}

QRectF GaugeStrip::nubRect(double width) const
{
    return QRectF(width - nubWidth, (height() - nubHeight) / 2, nubWidth, nubHeight);
}

void GaugeStrip::paint(QPainter& painter, const QRectF& rect, const WidgetLook& look) const
{
    const double w = width(rect.width());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.left(), rect.center().y() - height() / 2);
    painter.setPen(Qt::NoPen);
    const int on = lit();
    const auto rects = segmentRects(w);
    for (int i = 0; i < int(rects.size()); ++i) {
        painter.setBrush(i < on ? look.palette().indicator() : look.primary(0.17));
        painter.drawPath(Shapes::continuousRoundedRect(rects[std::size_t(i)], 1.2));
    }
    if (battery) {
        painter.setBrush(look.primary(0.45));
        painter.drawPath(Shapes::capsule(nubRect(w)));
    }
    painter.restore();
}

} // namespace vesk
