/*
 * Unpacks media-key events from a packed integer and computes the next level on an even grid,
 * without keeping any state.
 */
#include "app/tools/notices/MediaKey.h"

#include <algorithm>
#include <cmath>

namespace vesk::MediaKeys {

int code(qint64 data1)
{
    return int((quint64(data1) & 0xFFFF0000u) >> 16);
}

std::optional<Decoded> decode(qint64 data1)
{
    const auto low = quint32(quint64(data1) & 0xFFFFFFFFu);
    // Rejects codes above 7; 4 to 6 fall to the default below. 0x00010A00 gives volumeDown,
    // pressed.
    if ((low & 0xFFF80000u) != 0)
        return std::nullopt;
    const bool down = ((low >> 8) & 0xFF) == 0x0A;
    switch (low >> 16) {
    case 0:
        return Decoded{MediaKey::volumeUp, down};
    case 1:
        return Decoded{MediaKey::volumeDown, down};
    case 2:
        return Decoded{MediaKey::brightnessUp, down};
    case 3:
        return Decoded{MediaKey::brightnessDown, down};
    case 7:
        return Decoded{MediaKey::mute, down};
    default:
        return std::nullopt;
    }
}

double step(double level, bool up, bool fine)
{
    const double n = fine ? 64 : 16;
    // The 0.01 is a hundredth of a step: 0.5 goes up to 9/16 and down to 7/16, while 0.53 goes
    // down to 8/16.
    const double next = up ? (std::floor(level * n + 0.01) + 1) / n : (std::ceil(level * n - 0.01) - 1) / n;
    if (std::isnan(next))
        return 0;
    return std::clamp(next, 0.0, 1.0);
}

} // namespace vesk::MediaKeys
