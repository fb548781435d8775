#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace vesk {

// One line of the strip's or the island's text, centred vertically in `box` and cut with an
// ellipsis where it is too wide.
void drawNotchText(QPainter& painter, const QRectF& box, const QString& text, const QFont& font, Qt::Alignment align,
    const QColor& color = Qt::white);

} // namespace vesk
