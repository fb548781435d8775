#include "shared/design/FittedText.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vesk {

FittedText::FittedText(QString text, TextStyle style) : m_text(std::move(text)), m_style(style) {}

FittedText::Set FittedText::setAt(double scale) const
{
    const double exact = std::max(0.1, m_style.size * scale);
    const int whole = std::max(1, int(std::ceil(exact)));
    QFont font = Fonts::font(whole, m_style.weight, m_style.design);
    const double ratio = exact / whole;
    if (m_style.tracking != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, m_style.tracking * scale / ratio);
    return {font, ratio};
}

double FittedText::width(double scale) const
{
    const Set set = setAt(scale);
    return QFontMetricsF(set.font).horizontalAdvance(m_text) * set.ratio;
}

double FittedText::ascent(double scale) const
{
    const Set set = setAt(scale);
    return QFontMetricsF(set.font).ascent() * set.ratio;
}

double FittedText::descent(double scale) const
{
    const Set set = setAt(scale);
    return QFontMetricsF(set.font).descent() * set.ratio;
}

double FittedText::capHeight(double scale) const
{
    const Set set = setAt(scale);
    return QFontMetricsF(set.font).capHeight() * set.ratio;
}

double FittedText::scaleFor(double available) const
{
    const double natural = width(1);
    if (natural <= available || natural <= 0)
        return 1;
    double scale = std::max(m_style.minimumScale, available / natural);
    // Whole-pixel hinting makes width not quite linear in size: step down until it fits.
    while (scale > m_style.minimumScale && width(scale) > available)
        scale = std::max(m_style.minimumScale, scale - 0.01);
    return scale;
}

void FittedText::paint(
    QPainter& painter, QPointF baselineStart, double maxWidth, double scale, const QColor& color) const
{
    const Set set = setAt(scale);
    const QFontMetricsF metrics(set.font);
    QString shown = m_text;
    if (metrics.horizontalAdvance(shown) * set.ratio > maxWidth + 0.01)
        shown = metrics.elidedText(shown, Qt::ElideRight, maxWidth / set.ratio);
    painter.save();
    painter.translate(baselineStart);
    painter.scale(set.ratio, set.ratio);
    painter.setFont(set.font);
    painter.setPen(color);
    painter.drawText(QPointF(0, 0), shown);
    painter.restore();
}

QRectF FittedText::draw(QPainter& painter, const QRectF& box, const QColor& color, Qt::Alignment alignment) const
{
    const double scale = scaleFor(box.width());
    const double w = std::min(width(scale), box.width());
    const double a = ascent(scale), d = descent(scale);
    double x = box.left();
    if (alignment & Qt::AlignHCenter)
        x = box.center().x() - w / 2.0;
    else if (alignment & Qt::AlignRight)
        x = box.right() - w;
    const double top = box.center().y() - (a + d) / 2.0;
    paint(painter, QPointF(x, top + a), box.width(), scale, color);
    return QRectF(x, top, w, a + d);
}

void FittedText::drawAtBaseline(
    QPainter& painter, double x, double baseline, double maxWidth, const QColor& color) const
{
    paint(painter, QPointF(x, baseline), maxWidth, scaleFor(maxWidth), color);
}

} // namespace vesk
