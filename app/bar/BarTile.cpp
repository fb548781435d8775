/*
 * Supplies the bar's colours to the tiles and lays a tile out again whenever its orientation or
 * size changes.
 */
#include "app/bar/BarTile.h"

#include "app/shell/VeskModel.h"
#include "shared/design/FinishPalette.h"

namespace vesk {

QColor BarTileContext::signal() const
{
    return vesk::signal(model.finish());
}

QColor BarTileContext::silver()
{
    return QColor::fromRgbF(0.78, 0.78, 0.78);
}

BarTile::BarTile(BarTileContext context, QWidget* parent) : QWidget(parent), m_context(context) {}

void BarTile::setOrientation(DesktopBarOrientation orientation)
{
    if (orientation == m_orientation)
        return;
    // Stored before relayout(), whose overrides may ask vertical().
    m_orientation = orientation;
    relayout();
    update();
}

void BarTile::resizeEvent(QResizeEvent*)
{
    relayout();
}

} // namespace vesk
