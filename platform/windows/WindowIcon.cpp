/*
 * Picks one picture from a run of icons, each stored as width, height and then its ARGB values row
 * by row, and copies it into an image independent of `values`. A malformed entry voids the whole
 * list, even when a good one came before it.
 */
#include "platform/windows/WindowIcon.h"

#include <cstdlib>
#include <optional>

namespace platform::windows {

QImage windowIcon(const std::uint32_t* values, std::size_t count, int pixels)
{
    struct Found {
        std::size_t offset;
        std::uint32_t width;
        std::uint32_t height;
    };
    std::optional<Found> best;
    const auto distance = [pixels](const Found& f) {
        return std::abs(static_cast<long long>(std::max(f.width, f.height)) - pixels);
    };
    std::size_t at = 0;
    while (at < count) {
        if (count - at < 2)
            return {};
        const std::uint32_t width = values[at];
        const std::uint32_t height = values[at + 1];
        // At least two values remain here, so the subtraction cannot wrap.
        const std::size_t left = count - at - 2;
        // Sizes past what a real icon uses, or more pixels than the value holds, spoil the list.
        if (width == 0 || height == 0 || width > 4096 || height > 4096
            || static_cast<std::size_t>(width) * height > left)
            return {};
        const Found found{at + 2, width, height};
        // The longer side decides: for 48 pixels, icons of 32 and 64 are both 16 away and the
        // larger wins; on a full tie the earlier stays.
        if (!best || distance(found) < distance(*best)
            || (distance(found) == distance(*best) && std::max(width, height) > std::max(best->width, best->height)))
            best = found;
        at += 2 + static_cast<std::size_t>(width) * height;
    }
    if (!best)
        return {};
    QImage image(static_cast<int>(best->width), static_cast<int>(best->height), QImage::Format_ARGB32);
    for (std::uint32_t y = 0; y < best->height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)));
        for (std::uint32_t x = 0; x < best->width; ++x)
            line[x] = values[best->offset + static_cast<std::size_t>(y) * best->width + x];
    }
    return image;
}

} // namespace platform::windows
