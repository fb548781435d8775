// Any bytes: no crash, and whatever comes out is a JPEG within the cover limit.
#include "app/music/MusicLink.h"

#include <QImage>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto thumbnail = vesk::MusicLink::thumbnail(bytes);
    if (!thumbnail)
        return 0;
    const QImage image = QImage::fromData(*thumbnail, "JPEG");
    if (thumbnail->size() > 131'072 || image.isNull() || std::max(image.width(), image.height()) > 768)
        std::abort();
    return 0;
}
