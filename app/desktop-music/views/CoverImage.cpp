#include "app/desktop-music/views/CoverImage.h"

#include <QPainter>
#include <QRectF>

#include <algorithm>

namespace vesk {

bool CoverImage::setBytes(const QByteArray& bytes)
{
    if (bytes == m_bytes)
        return false;
    m_bytes = bytes;
    m_image = bytes.isEmpty() ? QImage() : QImage::fromData(bytes);
    return true;
}

void CoverImage::drawFilling(QPainter& painter, const QImage& image, const QRectF& frame)
{
    if (image.isNull() || frame.width() <= 0 || frame.height() <= 0)
        return;
    const double w = image.width();
    const double h = image.height();
    const double scale = std::max(frame.width() / w, frame.height() / h);
    const QSizeF shown(frame.width() / scale, frame.height() / scale);
    const QRectF source(QPointF((w - shown.width()) / 2, (h - shown.height()) / 2), shown);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(frame, image, source);
    painter.restore();
}

} // namespace vesk
