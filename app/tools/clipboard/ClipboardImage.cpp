/*
 * Turns clipboard bytes into images, whole or cropped to an icon's size. Both functions read
 * through a Reader, which fixes the memory limit and has the format judged from the bytes, not
 * from a name.
 */
#include "app/tools/clipboard/ClipboardImage.h"

#include <QBuffer>
#include <QImageReader>

namespace vesk::ClipboardImage {

namespace {

// The buffer is declared before the reader that points to it, and it reads the caller's bytes in
// place, so those must outlive the Reader.
struct Reader {
    explicit Reader(const QByteArray& bytes) : buffer(const_cast<QByteArray*>(&bytes)), reader(&buffer)
    {
        buffer.open(QIODevice::ReadOnly);
        reader.setAllocationLimit(allocationLimit);
        reader.setDecideFormatFromContent(true);
    }
    QBuffer buffer;
    QImageReader reader;
};

} // namespace

QImage decode(const QByteArray& bytes)
{
    Reader read(bytes);
    return read.reader.read();
}

QImage thumbnail(const QByteArray& bytes, QSize size)
{
    Reader read(bytes);
    const QSize full = read.reader.size();
    if (full.isValid() && !full.isEmpty() && !size.isEmpty()) {
        const QSize filled = full.scaled(size, Qt::KeepAspectRatioByExpanding);
        // Formats that can scale while decoding (JPEG, SVG) never hold the full image.
        read.reader.setScaledSize(filled);
    }
    QImage image = read.reader.read();
    if (image.isNull() || size.isEmpty())
        return image;
    if (image.size() != size) {
        image = image.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        // Cuts the overhang evenly: a 400x200 image for 50x50 is scaled to 100x50, then copied
        // from x = 25.
        image = image.copy(
            (image.width() - size.width()) / 2, (image.height() - size.height()) / 2, size.width(), size.height());
    }
    return image;
}

} // namespace vesk::ClipboardImage
