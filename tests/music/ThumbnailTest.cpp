/*
 * Checks MusicLink::thumbnail with pictures made in memory. The helpers encode images, build
 * hard-to-compress noise and assemble a PNG by hand; a single table then pairs each input with the
 * size expected back, or with an empty size where no thumbnail may come. Results that do come must
 * be JPEGs of at most 131,072 bytes.
 */
#include "app/music/MusicLink.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QtEndian>

#include <gtest/gtest.h>

namespace vesk {
namespace {

QByteArray encoded(const QImage& image, const char* format, int quality = 90,
    QImageIOHandler::Transformations transform = QImageIOHandler::TransformationNone)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // QImageWriter writes through the buffer straight into bytes, so the buffer has to be open for
    // writing before the writer uses it.
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.setTransformation(transform);
    writer.write(image);
    return bytes;
}

// Random 8-pixel blocks: still noise once reduced to 768, so no JPEG of it is small enough there.
QImage noise(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    // The fixed seed gives the same picture, and so the same compressed size, on every run.
    QRandomGenerator random(7);
    // One spare block per row and column covers sides that are no multiple of 8. For 3000 a row
    // has 376 blocks, of which x / 8 reaches 374.
    std::vector<quint32> blocks(static_cast<std::size_t>((side / 8 + 1) * (side / 8 + 1)));
    for (auto& b : blocks)
        b = 0xff000000u | (random.generate() & 0xffffffu);
    for (int y = 0; y < side; ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < side; ++x)
            line[x] = blocks[static_cast<std::size_t>((y / 8) * (side / 8 + 1) + x / 8)];
    }
    return image;
}

// The CRC-32 that PNG chunks carry, worked bit by bit. 0u - (crc & 1u) is all ones when the low
// bit is set and zero otherwise, so the polynomial is mixed in without a branch.
quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xffffffffu;
    for (char c : bytes) {
        crc ^= static_cast<quint8>(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The length field counts the data alone, while the checksum covers type and data; PNG wants both
// big-endian.
QByteArray pngChunk(const char* type, const QByteArray& data)
{
    QByteArray body = QByteArray(type) + data;
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(data.size()), out.data());
    out += body;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(crc32(body), crc.data());
    return out + crc;
}

// A PNG of a few hundred bytes whose header claims 110 megapixels: little enough for the decoder to
// try, more than a cover may have.
QByteArray pixelBomb()
{
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(11000, header.data());
    qToBigEndian<quint32>(10000, header.data() + 4);
    header[8] = 8;                                                         // bit depth
    header[9] = 0;                                                         // greyscale
    // 11001 bytes make one row: a filter byte and 11000 grey pixels. mid(4) drops the length that
    // qCompress puts before the zlib stream.
    const QByteArray rows = qCompress(QByteArray(11001 * 4, '\0')).mid(4); // zlib stream of a few rows
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", rows)
        + pngChunk("IEND", {});
}

TEST(Thumbnail, ReducesToABoundedJpegOrNothing)
{
    struct Case {
        const char* name;
        QByteArray input;
        QSize size; // empty: no thumbnail
    };
    QImage wide(400, 200, QImage::Format_RGB32);
    wide.fill(Qt::red);
    QImage small(120, 80, QImage::Format_ARGB32);
    small.fill(QColor(0, 0, 255, 128));
    QByteArray padded = encoded(wide, "JPEG");
    // Zeros bring the input to 24,000,001 bytes, one over the limit, behind a valid JPEG.
    padded.append(QByteArray(24'000'001 - padded.size(), '\0'));
    const Case cases[] = {
        {"EXIF orientation applied", encoded(wide, "JPEG", 90, QImageIOHandler::TransformationRotate90), {200, 400}},
        {"never enlarged, alpha flattened", encoded(small, "PNG"), {120, 80}},
        {"3000 square noise reaches 384", encoded(noise(3000), "JPEG", 95), {384, 384}},
        {"large cover fits 768", encoded(wide.scaled(3000, 1500), "PNG"), {768, 384}},
        {"not an image", QByteArray("just some text, not a picture"), {}},
        {"over 24,000,000 bytes", padded, {}},
        {"a pixel bomb", pixelBomb(), {}},
    };
    for (const auto& c : cases) {
        const auto thumbnail = MusicLink::thumbnail(c.input);
        // A default QSize is invalid and therefore empty, which marks the inputs that must be
        // refused.
        if (c.size.isEmpty()) {
            EXPECT_FALSE(thumbnail) << c.name;
            continue;
        }
        ASSERT_TRUE(thumbnail) << c.name;
        EXPECT_LE(thumbnail->size(), 131'072) << c.name;
        EXPECT_TRUE(thumbnail->startsWith("\xff\xd8")) << c.name;
        EXPECT_EQ(QImage::fromData(*thumbnail).size(), c.size) << c.name;
    }
}

} // namespace
} // namespace vesk
