/*
 * Draws the notch's single-line texts and holds the fonts and width sums that go with them.
 * Callers measure with the same fonts they draw with, so a line judged to fit is not elided.
 */
#include "app/notch/NotchText.h"

#include "shared/design/Fonts.h"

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

QFont notchRowFont()
{
    return Fonts::font(10, QFont::DemiBold);
}

double notchRowTextWidth(double slot)
{
    // 4 points of padding each side, a 17-point icon and 5 points before the text.
    return slot - 4 - 4 - 17 - 5;
}

QFont islandTitleFont()
{
    return Fonts::font(13, QFont::DemiBold);
}

QFont islandDetailFont()
{
    return Fonts::font(11);
}

double islandTextWidth(double width)
{
    // 18 points of padding each side, a 30-point symbol and 11 points before the text.
    return width - 18 - 18 - 30 - 11;
}

std::pair<QString, QString> islandNoticeLines(const QString& text, double width)
{
    const QFontMetricsF metrics(islandTitleFont());
    const auto fits = [&](const QString& line) { return metrics.horizontalAdvance(line) <= width; };
    if (fits(text))
        return {text, {}};
    const qsizetype sentence = text.indexOf(QStringLiteral(". "));
    // "Saved. Try again" has its match at 5: left(6) keeps the full stop, mid(7) skips the space.
    if (sentence > 0 && fits(text.left(sentence + 1)))
        return {text.left(sentence + 1), text.mid(sentence + 2).trimmed()};
    // Remembers the last space whose preceding text still fits, stopping at the first that does
    // not.
    qsizetype split = -1;
    for (qsizetype space = text.indexOf(u' '); space > 0; space = text.indexOf(u' ', space + 1)) {
        if (!fits(text.left(space)))
            break;
        split = space;
    }
    // Not even the first word fits, so the whole text stays on the title line for drawing to
    // elide.
    if (split < 0)
        return {text, {}};
    return {text.left(split), text.mid(split + 1).trimmed()};
}

} // namespace vesk
