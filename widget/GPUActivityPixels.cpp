/*
 * Paints a fixed-size grid of rounded cells, where litCount turns the fraction into how many are
 * lit and cellRect places each index. The cells keep their size whatever rectangle is given, so a
 * smaller one is overdrawn.
 */
#include "widget/GPUActivityPixels.h"

#include "shared/design/Shapes.h"
#include "widget/LitCount.h"

#include <QPainter>

namespace vesk {

int GPUActivityPixels::lit() const
{
    return litCount(fraction, columns * rows);
}

QRectF GPUActivityPixels::cellRect(int index)
{
    // Indices run down a column before moving right: 7 gives column 2, row 1, hence the origin
    // (14, 7).
    const int column = index / rows;
    const int row = index % rows;
    return QRectF(column * (cell + spacing), row * (cell + spacing), cell, cell);
}

void GPUActivityPixels::paint(QPainter& painter, const QRectF& rect, const WidgetLook& look) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.left(), rect.center().y() - height / 2);
    painter.setPen(Qt::NoPen);
    const int on = lit();
    for (int i = 0; i < columns * rows; ++i) {
        painter.setBrush(i < on ? look.palette().indicator() : look.primary(0.18));
        painter.drawPath(Shapes::continuousRoundedRect(cellRect(i), 1));
    }
    painter.restore();
}

} // namespace vesk
