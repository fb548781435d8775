/*
 * Paints a round control in one of two styles, chosen by filled(). paint() and glyphColor() both
 * ask it, so the disc and the glyph on it change style together.
 */
#include "widget/WidgetControlIcon.h"

#include "shared/design/FinishPalette.h"
#include "shared/design/Shapes.h"
#include "shared/design/Symbols.h"

#include <QPainter>

namespace vesk {

// Background visibility plays no part here, unlike in WidgetLook::shownInFull(), so a prominent
// icon stays filled in full colour even without a plate.
bool WidgetControlIcon::filled(const WidgetLook& look) const
{
    return prominent && look.environment.rendering == platform::widgets::RenderingMode::fullColor;
}

QColor WidgetControlIcon::glyphColor(const WidgetLook& look) const
{
    if (!filled(look))
        return look.primary();
    // Each glyph colour is paired with its disc in paint(): gray on yellow for graphite, surface
    // on ink otherwise. Change both together or the glyph may lose its contrast.
    return look.finish == VeskFinish::graphite ? VeskFinishColors::gray() : look.palette().surface();
}

void WidgetControlIcon::paint(QPainter& painter, const QRectF& rect, const WidgetLook& look) const
{
    const QRectF disc = Shapes::centredSquare(rect, side());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (filled(look)) {
        painter.setBrush(look.finish == VeskFinish::graphite ? VeskFinishColors::yellow() : look.palette().ink());
        painter.drawEllipse(disc);
    } else {
        painter.setBrush(look.primary(0.1));
        painter.drawEllipse(disc);
        // Stroked inside the edge, so the outlined disc keeps the same outer size as side() gives.
        Shapes::strokeInsideEllipse(painter, disc, Shapes::borderPen(look.primary(0.14), 0.6));
    }
    Symbols::draw(
        painter, icon, Shapes::centredSquare(rect, Symbols::side(glyphSize)), glyphColor(look), QFont::DemiBold);
    painter.restore();
}

} // namespace vesk
