/*
 * Lays out and paints a symbol followed by a title on one row. height() and paint() build the
 * title through the same helper, so the space a face reserves fits the text that is drawn.
 */
#include "widget/WidgetHeader.h"

#include "shared/design/FittedText.h"
#include "shared/design/Symbols.h"

#include <QPainter>

#include <algorithm>

namespace vesk {

namespace {

FittedText titleText(const QString& title)
{
    return FittedText(title, TextStyle{WidgetHeader::titleSize, QFont::DemiBold, Fonts::Design::standard, -0.2, 1});
}

} // namespace

// The taller of symbol and title decides; paint() centres both in the rectangle it is given.
double WidgetHeader::height() const
{
    return std::max(Symbols::side(symbolSize), titleText(title).height());
}

double WidgetHeader::paint(QPainter& painter, const QRectF& rect, const WidgetLook& look) const
{
    const double side = Symbols::side(symbolSize);
    const QRectF symbolBox(rect.left(), rect.center().y() - side / 2, side, side);
    Symbols::draw(painter, symbol, symbolBox, look.palette().accent(), QFont::DemiBold);
    const FittedText text = titleText(title);
    const double x = symbolBox.right() + spacing;
    // The width is held at zero when the symbol and spacing already fill the row, which keeps the
    // box from turning negative.
    const QRectF titleBox(x, rect.top(), std::max(0.0, rect.right() - x), rect.height());
    const QRectF drawn = text.draw(painter, titleBox, look.foreground, Qt::AlignLeft | Qt::AlignVCenter);
    // Measured from the row's left edge, so the width includes the symbol and the spacing as well
    // as the title.
    return drawn.right() - rect.left();
}

} // namespace vesk
