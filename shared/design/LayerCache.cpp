/*
 * Keeps one drawing as a pixmap in device pixels and copies the exposed part of it. Whatever the
 * drawing depends on besides size and scale must be reflected in `look`, or the old picture stays.
 */
#include "shared/design/LayerCache.h"

#include <QPainter>

#include <cmath>

namespace vesk {

namespace {

bool onPixelGrid(double value)
{
    return std::abs(value - std::round(value)) < 1e-6;
}

} // namespace

void LayerCache::paint(QPainter& painter, QSizeF size, std::uint64_t look, const Draw& draw, const QRectF& exposed)
{
    const QTransform device = painter.deviceTransform();
    const double ratio = device.m11();
    const QSizeF pixels = size * ratio;
    // The layer's size must come to whole pixels too: 33.5 points at ratio 2 make 67 and are kept,
    // at 1.5 they make 50.25 and are drawn directly.
    if (device.type() > QTransform::TxScale || device.m11() != device.m22() || ratio <= 0 || !onPixelGrid(device.dx())
        || !onPixelGrid(device.dy()) || !onPixelGrid(pixels.width()) || !onPixelGrid(pixels.height())) {
        m_key.reset();
        m_pixmap = QPixmap();
        painter.save();
        draw(painter);
        painter.restore();
        return;
    }
    const Key key{size, ratio, look};
    if (key != m_key) {
        m_pixmap = QPixmap(pixels.toSize());
        m_pixmap.setDevicePixelRatio(ratio);
        m_pixmap.fill(Qt::transparent);
        QPainter layer(&m_pixmap);
        draw(layer);
        m_key = key;
    }
    const QRectF whole(QPointF(0, 0), size);
    const QRectF target = exposed.isNull() ? whole : exposed.intersected(whole);
    if (target.isEmpty())
        return;
    // The target is in points but the source in the pixmap's own pixels: at ratio 2, point 10 is
    // pixel 20.
    const QRectF source(target.topLeft() * ratio, target.size() * ratio);
    painter.drawPixmap(target, m_pixmap, source);
}

} // namespace vesk
