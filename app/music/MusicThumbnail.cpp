// The cover reduction of the music link.
#include "app/music/MusicLink.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

namespace vesk {

namespace {

constexpr qsizetype maxInputBytes = 24'000'000;
constexpr qsizetype maxOutputBytes = 131'072;
// A small file can still unpack to a huge bitmap; such images are refused before decoding.
constexpr qint64 maxPixels = 100'000'000;
// Room for the largest image allowed, decoded at four bytes a pixel.
constexpr int allocationLimitMB = 400;

// The first image, oriented, its longer side at most `side`, never enlarged; decoded from the
// full image each time.
std::optional<QImage> fitted(const QByteArray& bytes, int side)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return std::nullopt;
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > maxPixels)
        return std::nullopt;
    const int longer = std::max(size.width(), size.height());
    if (longer > side)
        reader.setScaledSize(size.scaled(side, side, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    // Some formats ignore the scaled size (a GIF whose frame differs from its screen size).
    if (std::max(image.width(), image.height()) > side)
        image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace

std::optional<QByteArray> MusicLink::thumbnail(const QByteArray& bytes)
{
    if (bytes.size() > maxInputBytes)
        return std::nullopt;
    static const bool limited = (QImageReader::setAllocationLimit(allocationLimitMB), true);
    Q_UNUSED(limited);
    for (int side : {768, 384}) {
        const auto image = fitted(bytes, side);
        if (!image)
            return std::nullopt;
        for (int quality : {84, 68, 50}) {
            QByteArray out;
            QBuffer buffer(&out);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, "jpeg");
            if (!writer.canWrite())
                return std::nullopt;
            writer.setQuality(quality);
            if (!writer.write(image->hasAlphaChannel() ? image->convertToFormat(QImage::Format_RGB32) : *image))
                return std::nullopt;
            if (out.size() <= maxOutputBytes)
                return out;
        }
    }
    return std::nullopt;
}

} // namespace vesk
