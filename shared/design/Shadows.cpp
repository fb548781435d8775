/*
 * Renders blurred copies of shapes and composites them as shadows. draw() settles the trivial
 * cases itself and otherwise calls image(), which looks the result up under a hash of its inputs
 * and calls make() on a miss. make() rasterises the shape's coverage, blurs it in floats and
 * colours it last. The cached image carries no position, so draw() adds the shape's place and the
 * offset each time.
 */
#include "shared/design/Shadows.h"

#include <QCache>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace vesk::Shadows {

namespace {

struct Blurred {
    QImage image;
    QPointF topLeft; // relative to the shape's bounding rectangle
};

// Costs are counted in bytes, so the limit is 32 MiB. An insertion may delete older entries, so a
// pointer from the cache holds only until the next one.
QCache<quint64, Blurred>& cache()
{
    static QCache<quint64, Blurred> images(32 * 1024 * 1024);
    return images;
}

// The result depends on the order of the values, so the same numbers in another order give another
// key.
quint64 mix(quint64 seed, quint64 value)
{
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

quint64 bitsOf(double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The key of a shape that ignores where it stands: the same circle anywhere shares one image.
quint64 keyOf(const QPainterPath& shape, const QColor& color, double radius, double scale)
{
    // Coordinates are hashed relative to this corner, in steps of 1/1024 of a unit.
    const QPointF origin = shape.boundingRect().topLeft();
    quint64 key = mix(bitsOf(radius), bitsOf(scale));
    key = mix(key, color.rgba64());
    key = mix(key, quint64(shape.fillRule()));
    for (int i = 0; i < shape.elementCount(); ++i) {
        const QPainterPath::Element e = shape.elementAt(i);
        key = mix(key, quint64(e.type));
        // Quantised, so that a shape moved by any amount hashes the same.
        key = mix(key, quint64(std::llround((e.x - origin.x()) * 1024.0)));
        key = mix(key, quint64(std::llround((e.y - origin.y()) * 1024.0)));
    }
    return key;
}

// One horizontal or vertical box-blur pass over the alpha channel of a premultiplied image.
void boxPass(std::vector<float>& alpha, int width, int height, int box, bool horizontal)
{
    if (box <= 0)
        return;
    const int lines = horizontal ? height : width;
    const int length = horizontal ? width : height;
    // The pass writes back in place, so it needs an untouched copy of the line to subtract from
    // and add to.
    std::vector<float> line(length);
    const float norm = 1.0f / float(2 * box + 1);
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> float& { return horizontal ? alpha[l * width + i] : alpha[i * width + l]; };
        for (int i = 0; i < length; ++i)
            line[i] = at(i);
        // The window sum for pixel 0. Places outside the image count as zero, which fades the
        // edges.
        float sum = 0;
        for (int i = -box; i <= box; ++i)
            sum += (i >= 0 && i < length) ? line[i] : 0.0f;
        for (int i = 0; i < length; ++i) {
            at(i) = sum * norm;
            const int out = i - box, in = i + box + 1;
            if (out >= 0)
                sum -= line[out];
            if (in < length)
                sum += line[in];
        }
    }
}

Blurred make(const QPainterPath& shape, const QColor& color, double radius, double scale)
{
    const QRectF bounds = shape.boundingRect();
    const double sigma = radius / 2.0;
    // Room for the blur to fade out on each side. Radius 8 gives sigma 4 and a pad of 13; at scale
    // 1 the box is 4, so three passes spread 12 pixels and stay inside.
    const double pad = std::ceil(sigma * 3.0) + 1.0;
    const QSize size(
        int(std::ceil((bounds.width() + 2 * pad) * scale)), int(std::ceil((bounds.height() + 2 * pad) * scale)));
    QImage mask(size, QImage::Format_Alpha8);
    mask.fill(0);
    {
        // This painter lives in its own block so that it has finished before the mask's pixels are
        // read.
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        // Puts the shape's top-left corner at (pad, pad), wherever the shape stands.
        p.translate(pad - bounds.left(), pad - bounds.top());
        p.fillPath(shape, Qt::black);
    }
    // Floats keep the six passes from adding up 8-bit rounding errors.
    std::vector<float> alpha(size_t(size.width()) * size.height());
    for (int y = 0; y < size.height(); ++y) {
        const uchar* row = mask.constScanLine(y);
        for (int x = 0; x < size.width(); ++x)
            alpha[size_t(y) * size.width() + x] = row[x] / 255.0f;
    }
    // Three box passes each way come within a few percent of a Gaussian.
    const double pixelSigma = sigma * scale;
    // Solves for the half-width whose three passes together have the wanted variance. The sigma is
    // in device pixels, so a doubled scale blurs over twice as many.
    const int box = int(std::floor(std::sqrt(12.0 * pixelSigma * pixelSigma / 3.0 + 1.0) / 2.0));
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(alpha, size.width(), size.height(), box, true);
        boxPass(alpha, size.width(), size.height(), box, false);
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    const QRgb base = color.rgba();
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // The colour's own alpha scales the coverage; the clamp catches small drift in the
            // running sums.
            const float a = std::clamp(alpha[size_t(y) * size.width() + x], 0.0f, 1.0f) * float(qAlpha(base)) / 255.0f;
            row[x] = qPremultiply(qRgba(qRed(base), qGreen(base), qBlue(base), int(std::lround(a * 255.0f))));
        }
    }
    // Makes the image draw at its logical size, in the same units as the returned corner.
    image.setDevicePixelRatio(scale);
    return {image, QPointF(-pad, -pad)};
}

} // namespace

QImage image(const QPainterPath& shape, const QColor& color, double radius, double scale, QPointF* topLeft)
{
    const quint64 key = keyOf(shape, color, radius, scale);
    Blurred* found = cache().object(key);
    if (!found) {
        auto made = std::make_unique<Blurred>(make(shape, color, radius, scale));
        const qsizetype cost = made->image.sizeInBytes();
        // QCache deletes an object at once when its cost exceeds the limit, so inserting this one
        // would leave `found` dangling. It is returned uncached instead.
        if (cost > cache().maxCost()) {
            if (topLeft)
                *topLeft = made->topLeft;
            return made->image;
        }
        found = made.get();
        cache().insert(key, made.release(), cost);
    }
    if (topLeft)
        *topLeft = found->topLeft;
    // The copy shares its pixels by reference count and outlives a later eviction of the entry.
    return found->image;
}

void draw(QPainter& painter, const QPainterPath& shape, const QColor& color, double radius, QPointF offset)
{
    if (shape.isEmpty() || color.alpha() == 0)
        return;
    // Without blur the shape is filled directly and the cache is not touched.
    if (radius <= 0) {
        painter.fillPath(shape.translated(offset), color);
        return;
    }
    // Blurring at the device's pixel ratio keeps the shadow sharp on dense screens, and each ratio
    // has its own cached image.
    const double scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    QPointF topLeft;
    const QImage blurred = image(shape, color, radius, scale, &topLeft);
    // `topLeft` is negative, so the image starts one pad outside the shape.
    painter.drawImage(shape.boundingRect().topLeft() + topLeft + offset, blurred);
}

} // namespace vesk::Shadows
