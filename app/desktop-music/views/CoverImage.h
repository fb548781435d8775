#pragma once

#include <QByteArray>
#include <QImage>

class QPainter;
class QRectF;

namespace vesk {

// A cover kept decoded: the bytes are decoded once when they change, so painting never decodes.
// Bytes that are not an image leave no image, and the owners draw their placeholder. An owner that
// shows the cover small can have it decoded no larger than it is shown.
class CoverImage {
public:
    // Whether the bytes differed from the last ones (and were decoded).
    bool setBytes(const QByteArray& bytes);
    // Decodes larger covers down to `pixels` on their longer side (0: as they come), now and for
    // later bytes; whether the kept cover was decoded again.
    bool setLongestSide(int pixels);
    int longestSide() const { return m_longestSide; }
    const QImage* image() const { return m_image.isNull() ? nullptr : &m_image; }

    // Draws `image` filling `frame`, keeping its proportions and cropping what overflows.
    static void drawFilling(QPainter& painter, const QImage& image, const QRectF& frame);

private:
    void decode();

    QByteArray m_bytes;
    QImage m_image;
    int m_longestSide = 0;
};

} // namespace vesk
