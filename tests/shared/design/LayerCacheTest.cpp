/*
 * Checks when LayerCache runs the drawing callback and when it reuses an earlier result, by
 * counting callback runs and comparing pixels with the same shape drawn directly. Size, device
 * scale and the look number together decide whether a stored layer fits.
 */
#include "shared/design/LayerCache.h"
#include "shared/design/Shapes.h"
#include "tests/shared/design/ViewRender.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace vesk;
using test::distance;

namespace {

const QSizeF layerSize(60, 40);
const QColor behind(90, 110, 140);

// A translucent rounded shape with a border: the edges a copy must keep.
void drawShape(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = Shapes::continuousRoundedRect(QRectF(QPointF(), layerSize).adjusted(3, 3, -3, -3), 11);
    painter.fillPath(shape, QColor(200, 40, 40, 170));
    painter.strokePath(shape, QPen(QColor(255, 255, 255, 90), 1));
}

// The ground is opaque, so the shape's translucent fill and border blend into colours that can be
// compared. At ratio 2 the canvas has 120 by 80 pixels.
QImage canvas(double ratio)
{
    QImage image((layerSize * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(behind);
    return image;
}

int largestDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            largest = std::max(largest, distance(a.pixelColor(x, y), b.pixelColor(x, y)));
    return largest;
}

} // namespace

TEST(LayerCache, DrawsOncePerSizeScaleAndLookAndCopiesWhatDrawingDirectlyGives)
{
    LayerCache cache;
    int draws = 0;
    const auto counted = [&](QPainter& painter) {
        ++draws;
        drawShape(painter);
    };
    for (const double ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        QImage direct = canvas(ratio);
        {
            QPainter painter(&direct);
            drawShape(painter);
        }
        // Taken anew for each ratio, as the cache and the counter carry over. Ratio 2 has the same
        // size and look as ratio 1 and must still draw once.
        const int before = draws;
        for (int paint = 0; paint < 2; ++paint) {
            QImage copied = canvas(ratio);
            QPainter painter(&copied);
            cache.paint(painter, layerSize, 1, counted);
            painter.end();
            // Translucent edges composed once in the pixmap and once over the ground round twice.
            EXPECT_LE(largestDifference(copied, direct), 2);
        }
        EXPECT_EQ(draws, before + 1) << "a second paint copies";
    }

    // The painter is declared after the image, so it is destroyed first and never outlives its
    // device.
    const auto paintOnce = [&](QSizeF size, std::uint64_t look) {
        QImage image = canvas(1);
        QPainter painter(&image);
        cache.paint(painter, size, look, counted);
    };
    const int before = draws;
    paintOnce(layerSize, 2);
    EXPECT_EQ(draws, before + 1) << "another look";
    paintOnce(layerSize - QSizeF(10, 0), 2);
    EXPECT_EQ(draws, before + 2) << "another size";
}

TEST(LayerCache, OnlyTheExposedPartIsCopied)
{
    LayerCache cache;
    QImage image = canvas(2);
    QPainter painter(&image);
    // Exposes the left 30 of 60 points. The probes are at points (20, 20) and (40, 20), both
    // inside the shape, so the second keeps the ground colour only because of the clip.
    cache.paint(painter, layerSize, 1, drawShape, QRectF(0, 0, 30, 40));
    painter.end();
    EXPECT_NE(image.pixelColor(2 * 20, 2 * 20), behind);
    EXPECT_EQ(image.pixelColor(2 * 40, 2 * 20), behind);
}

TEST(LayerCache, APainterOffThePixelGridDrawsDirectlyEachTime)
{
    LayerCache cache;
    int draws = 0;
    QImage direct = canvas(1);
    {
        QPainter painter(&direct);
        painter.translate(0.5, 0);
        drawShape(painter);
    }
    for (int paint = 1; paint <= 2; ++paint) {
        QImage image = canvas(1);
        QPainter painter(&image);
        // At ratio 1 this shifts the layer by half a pixel, where a copied pixmap would not line
        // up with the grid. The result must equal direct drawing exactly, without the tolerance of
        // 2 allowed for copies.
        painter.translate(0.5, 0);
        cache.paint(painter, layerSize, 1, [&](QPainter& layer) {
            ++draws;
            drawShape(layer);
        });
        painter.end();
        EXPECT_EQ(draws, paint);
        EXPECT_EQ(largestDifference(image, direct), 0);
    }
}
