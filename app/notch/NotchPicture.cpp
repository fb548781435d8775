#include "app/notch/NotchPicture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

// glib names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <vips/vips.h>
#pragma pop_macro("signals")

#include <cstdio>
#include <mutex>

namespace vesk {

namespace {

// Drops a vips reference when it goes out of scope.
struct Ref {
    VipsImage* image = nullptr;
    ~Ref()
    {
        if (image)
            g_object_unref(image);
    }
};

bool started()
{
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = VIPS_INIT("tallowmere") == 0; });
    return ok;
}

} // namespace

QString NotchPicture::location()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("Tallowmere/notch-picture.jpg"));
}

NotchPicture::Result NotchPicture::store(const QString& source, const QString& destination)
{
    const QString unreadable = QStringLiteral("This picture could not be read.");
    if (destination.isEmpty() || !started())
        return {std::nullopt, QStringLiteral("The picture could not be stored.")};
    const QByteArray path = QFile::encodeName(source);
    Ref header;
    header.image = vips_image_new_from_file(path.constData(), "access", VIPS_ACCESS_SEQUENTIAL, nullptr);
    if (!header.image) {
        vips_error_clear();
        return {std::nullopt, unreadable};
    }
    const double pixels = double(vips_image_get_width(header.image)) * double(vips_image_get_height(header.image));
    if (pixels < 1)
        return {std::nullopt, unreadable};
    // Checked from the header, before a single pixel is decoded.
    if (pixels > maxPixels)
        return {std::nullopt, QStringLiteral("This picture is larger than 100 megapixels.")};

    Ref scaled, flat, blurred;
    if (vips_thumbnail(path.constData(), &scaled.image, maxWidth, "height", VIPS_MAX_COORD, "size", VIPS_SIZE_DOWN,
            "fail_on", VIPS_FAIL_ON_TRUNCATED, nullptr)
        != 0) {
        vips_error_clear();
        return {std::nullopt, unreadable};
    }
    VipsImage* ground = scaled.image;
    if (vips_image_hasalpha(ground)) {
        if (vips_flatten(ground, &flat.image, nullptr) != 0) {
            vips_error_clear();
            return {std::nullopt, unreadable};
        }
        ground = flat.image;
    }
    if (vips_gaussblur(ground, &blurred.image, sigma(vips_image_get_width(ground)), nullptr) != 0) {
        vips_error_clear();
        return {std::nullopt, unreadable};
    }
    QDir().mkpath(QFileInfo(destination).absolutePath());
    const QByteArray target = QFile::encodeName(destination);
    const QByteArray partial = target + ".partial";
    // Decoding runs as the JPEG is written, so a broken file fails here and leaves the old one.
    if (vips_jpegsave(blurred.image, partial.constData(), "Q", quality, "strip", TRUE, nullptr) != 0) {
        vips_error_clear();
        QFile::remove(QString::fromLocal8Bit(partial));
        return {std::nullopt, unreadable};
    }
    if (std::rename(partial.constData(), target.constData()) != 0) {
        QFile::remove(QString::fromLocal8Bit(partial));
        return {std::nullopt, QStringLiteral("The picture could not be stored.")};
    }
    QImage image(destination);
    if (image.isNull())
        return {std::nullopt, unreadable};
    return {image, {}};
}

} // namespace vesk
