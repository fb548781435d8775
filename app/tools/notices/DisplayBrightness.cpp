/*
 * Passes the backlight's level to and from the notch controls, held to the range 0 to 1.
 */
#include "app/tools/notices/DisplayBrightness.h"

#include "platform/power/Backlight.h"

#include <algorithm>
#include <cmath>

namespace vesk {

std::optional<double> DisplayBrightness::read() const
{
    const auto level = m_backlight.level();
    if (!level || std::isnan(*level) || *level < 0 || *level > 1)
        return std::nullopt;
    return level;
}

bool DisplayBrightness::write(double value)
{
    // std::clamp would let NaN through, since comparisons with it are false.
    if (std::isnan(value))
        value = 0;
    return m_backlight.setLevel(std::clamp(value, 0.0, 1.0));
}

} // namespace vesk
