/*
 * Paints a square of layered curves in memory and encodes it. The result of the first call to
 * artwork is cached, including an empty one, so a failed drawing is not tried again, while draw
 * starts over on each call.
 */
#include "widget/GallerySleeve.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>

namespace vesk::GallerySleeve {

std::optional<QByteArray> draw(const QByteArray& format)
{
    QImage image(side, side, QImage::Format_RGBX8888);
    if (image.isNull())
        return std::nullopt;
    image.setColorSpace(QColorSpace::SRgb);
    image.fill(QColor::fromRgbF(0.075f, 0.088f, 0.12f));
    {
        // This scope ends the painter before the image is handed to the encoder.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // The curves are laid out with the origin at the bottom-left, y upward.
        painter.translate(0, side);
        painter.scale(1, -1);
        for (int i = 0; i < 54; ++i) {
            // Runs from 0 to 1 over the curves, taking the pen from (0.59, 0.74, 0.84) to (0.98,
            // 0.79, 0.18).
            const double t = i / 53.0;
            const double y = 6.4 * i;
            QPen pen(QColor::fromRgbF(float(0.59 + 0.39 * t), float(0.74 + 0.05 * t), float(0.84 - 0.66 * t)));
            pen.setWidthF(3.5);
            pen.setCapStyle(Qt::FlatCap);
            pen.setJoinStyle(Qt::MiterJoin);
            QPainterPath curve(QPointF(-35, y + 40));
            curve.cubicTo(QPointF(120, 0.33 * y + 360), QPointF(245, 0.28 * y - 80), QPointF(420, y + 33));
            painter.strokePath(curve, pen);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return std::nullopt;
    QImageWriter writer(&buffer, format);
    writer.setQuality(80);
    if (!writer.write(image))
        return std::nullopt;
    return bytes;
}

const std::optional<QByteArray>& artwork()
{
    // A local static is initialised once even when several threads arrive together; the others
    // wait for it.
    static const std::optional<QByteArray> bytes = draw();
    return bytes;
}

} // namespace vesk::GallerySleeve
