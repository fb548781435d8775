/*
 * Keeps a cover's encoded bytes beside the decoded image, so that a new size limit can be applied
 * without asking the owner for the bytes again. Both setters return early when nothing changed and
 * otherwise store the value before they call decode. drawFilling stands apart from that state and
 * draws whatever image it is given.
 */
#include "app/desktop-music/views/CoverImage.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QRectF>

#include <algorithm>

namespace vesk {

bool CoverImage::setBytes(const QByteArray& bytes)
{
    if (bytes == m_bytes)
        return false;
    m_bytes = bytes;
    decode();
    return true;
}

bool CoverImage::setLongestSide(int pixels)
{
    pixels = std::max(pixels, 0);
    if (pixels == m_longestSide)
        return false;
    m_longestSide = pixels;
    // The limit is already stored, so bytes that arrive later are decoded under it.
    if (m_bytes.isEmpty())
        return false;
    decode();
    return true;
}

void CoverImage::decode()
{
    // Cleared first, so that empty bytes do not leave the previous cover showing.
    m_image = QImage();
    if (m_bytes.isEmpty())
        return;
    QBuffer buffer(&m_bytes);
    buffer.open(QIODevice::ReadOnly);
    // With a limit of 300, a 1200 by 800 cover is read at 300 by 200; smaller covers are not
    // enlarged.
    QImageReader reader(&buffer);
    // The decoder scales while it reads: a large cover never sits in memory at full size.
    if (m_longestSide > 0)
        if (const QSize full = reader.size(); full.isValid() && std::max(full.width(), full.height()) > m_longestSide)
            reader.setScaledSize(full.scaled(m_longestSide, m_longestSide, Qt::KeepAspectRatio));
    m_image = reader.read();
}

void CoverImage::drawFilling(QPainter& painter, const QImage& image, const QRectF& frame)
{
    if (image.isNull() || frame.width() <= 0 || frame.height() <= 0)
        return;
    const double w = image.width();
    const double h = image.height();
    // The larger ratio fills both sides: a 400 by 200 image in a 100 by 100 frame gives 0.5, so a
    // 200 by 200 part is shown, starting at x 100, y 0.
    const double scale = std::max(frame.width() / w, frame.height() / h);
    const QSizeF shown(frame.width() / scale, frame.height() / scale);
    const QRectF source(QPointF((w - shown.width()) / 2, (h - shown.height()) / 2), shown);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(frame, image, source);
    painter.restore();
}

} // namespace vesk
