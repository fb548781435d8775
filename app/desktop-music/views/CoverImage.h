#pragma once

#include <QByteArray>
#include <QImage>

class QPainter;
class QRectF;

namespace vesk {

// A cover kept decoded: the bytes are decoded once when they change, so painting never decodes.
// Bytes that are not an image leave no image, and the owners draw their placeholder.
class CoverImage {
public:
    // Whether the bytes differed from the last ones (and were decoded).
    bool setBytes(const QByteArray& bytes);
    const QImage* image() const { return m_image.isNull() ? nullptr : &m_image; }

    // Draws `image` filling `frame`, keeping its proportions and cropping what overflows.
    static void drawFilling(QPainter& painter, const QImage& image, const QRectF& frame);

private:
    QByteArray m_bytes;
    QImage m_image;
};

} // namespace vesk
