#include "app/notch/NotchText.h"

#include <QFontMetricsF>
#include <QPainter>

namespace vesk {

void drawNotchText(QPainter& painter, const QRectF& box, const QString& text, const QFont& font, Qt::Alignment align,
    const QColor& color)
{
    painter.setFont(font);
    painter.setPen(color);
    const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, box.width());
    painter.drawText(box, static_cast<int>(align | Qt::AlignVCenter), shown);
}

} // namespace vesk
