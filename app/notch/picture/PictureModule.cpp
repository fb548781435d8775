#include "app/notch/picture/PictureModule.h"

#include <vips/vips.h>

#include <cstdio>
#include <mutex>

namespace {

using vesk::picture::Outcome;
using vesk::picture::Request;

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

Outcome unreadable()
{
    vips_error_clear();
    return Outcome::unreadable;
}

} // namespace

extern "C" __attribute__((visibility("default"))) Outcome tallowmere_picture_store(const Request* request)
{
    if (!started())
        return Outcome::failed;
    Ref header;
    header.image = vips_image_new_from_file(request->source, "access", VIPS_ACCESS_SEQUENTIAL, nullptr);
    if (!header.image)
        return unreadable();
    const double pixels = double(vips_image_get_width(header.image)) * double(vips_image_get_height(header.image));
    if (pixels < 1)
        return Outcome::unreadable;
    // Checked from the header, before a single pixel is decoded.
    if (pixels > request->maxPixels)
        return Outcome::tooLarge;

    Ref scaled, flat, blurred;
    if (vips_thumbnail(request->source, &scaled.image, request->maxWidth, "height", VIPS_MAX_COORD, "size",
            VIPS_SIZE_DOWN, "fail_on", VIPS_FAIL_ON_TRUNCATED, nullptr)
        != 0)
        return unreadable();
    VipsImage* ground = scaled.image;
    if (vips_image_hasalpha(ground)) {
        if (vips_flatten(ground, &flat.image, nullptr) != 0)
            return unreadable();
        ground = flat.image;
    }
    // A float mask cut off far out: an integer one rounds the tails away and narrows the blur.
    if (vips_gaussblur(ground, &blurred.image, request->sigma(vips_image_get_width(ground)), "min_ampl",
            request->minAmplitude, "precision", VIPS_PRECISION_FLOAT, nullptr)
        != 0)
        return unreadable();
    // Decoding runs as the JPEG is written, so a broken file fails here.
    if (vips_jpegsave(blurred.image, request->output, "Q", request->quality, "strip", TRUE, nullptr) != 0) {
        std::remove(request->output);
        return unreadable();
    }
    return Outcome::stored;
}
