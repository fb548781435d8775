#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

#include <utility>

class QPainter;

namespace vesk {

// One line of the strip's or the island's text, centred vertically in `box` and cut with an
// ellipsis where it is too wide.
void drawNotchText(QPainter& painter, const QRectF& box, const QString& text, const QFont& font, Qt::Alignment align,
    const QColor& color = Qt::white);

// The glance row's font, and the width its text has beside the icon in a side slot `slot` wide.
QFont notchRowFont();
double notchRowTextWidth(double slot);
// The island's title and detail fonts, and the width their lines have in an island `width` wide
// without a gauge.
QFont islandTitleFont();
QFont islandDetailFont();
double islandTextWidth(double width);

// A notice too long for the row, as the island's title and detail lines `width` wide: the whole
// text on the title line when it fits, else its first sentence there and the rest below, else as
// many words as fit there and the rest below (cut only when it overflows that line too).
std::pair<QString, QString> islandNoticeLines(const QString& text, double width);

} // namespace vesk
