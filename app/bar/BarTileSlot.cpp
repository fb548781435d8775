/*
 * Draws a module's separator and places its tile in the space left over. Orientation and schedule
 * date are kept in the slot as well as passed on, so a tile set later starts with the current
 * values. While there is no tile, the slot paints the module's icon in its place.
 */
#include "app/bar/BarTileSlot.h"

#include "app/bar/BarTile.h"

#include "shared/Json.h"
#include "shared/design/Symbols.h"

#include <QPainter>

namespace vesk {

BarTileSlot::BarTileSlot(DesktopBarModule module, QWidget* parent) : QWidget(parent), m_module(module)
{
    setObjectName(QStringLiteral("bar-tile-") + json::rawText(module));
    setAccessibleName(desktopBarModule::title(module));
}

QColor BarTileSlot::silver()
{
    return QColor::fromRgbF(0.78, 0.78, 0.78);
}

void BarTileSlot::setOrientation(DesktopBarOrientation orientation)
{
    if (orientation == m_orientation)
        return;
    m_orientation = orientation;
    if (m_tile) {
        m_tile->setOrientation(orientation);
        m_tile->setGeometry(tileRect().toRect());
    }
    update();
}

void BarTileSlot::setTile(BarTile* tile)
{
    m_tile = tile;
    // Qt hides a widget when its parent changes, which is why show() follows once the tile has its
    // geometry and date.
    tile->setParent(this);
    tile->setOrientation(m_orientation);
    tile->setGeometry(tileRect().toRect());
    tile->setScheduleDate(m_date);
    tile->show();
    update();
}

void BarTileSlot::resizeEvent(QResizeEvent*)
{
    if (m_tile)
        m_tile->setGeometry(tileRect().toRect());
}

double BarTileSlot::length() const
{
    return m_orientation == DesktopBarOrientation::vertical ? desktopBarModule::preferredHeight(m_module)
                                                            : desktopBarModule::preferredWidth(m_module);
}

QRectF BarTileSlot::tileRect() const
{
    // One unit along the bar belongs to the separator: a vertical slot of 88 by 100 leaves the
    // tile 88 by 99, starting at y 1.
    if (m_orientation == DesktopBarOrientation::vertical)
        return QRectF(0, 1, width(), height() - 1);
    return QRectF(1, 0, width() - 1, height());
}

void BarTileSlot::setScheduleDate(Date date)
{
    if (date == m_date)
        return;
    m_date = date;
    if (m_tile)
        m_tile->setScheduleDate(date);
    update();
}

void BarTileSlot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor separator = QColor::fromRgbF(1, 1, 1, 0.14);
    if (m_orientation == DesktopBarOrientation::vertical)
        painter.fillRect(QRectF(verticalInset, 0, width() - 2 * verticalInset, 1), separator);
    else
        painter.fillRect(QRectF(0, (height() - separatorLength) / 2, 1, separatorLength), separator);
    // m_tile is a QPointer and turns null if the tile is deleted, which brings the icon back at
    // the next paint.
    if (m_tile)
        return;
    const QRectF tile = tileRect();
    const double side = 20;
    Symbols::draw(painter, desktopBarModule::icon(m_module),
        QRectF(tile.center().x() - side / 2, tile.center().y() - side / 2, side, side), silver());
}

} // namespace vesk
