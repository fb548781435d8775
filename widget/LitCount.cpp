/*
 * Turns a gauge's fraction into a whole number of lit cells: 0.5 of 5 gives 3.
 */
#include "widget/LitCount.h"

#include <algorithm>
#include <cmath>

namespace vesk {

int litCount(double fraction, int cells)
{
    if (!std::isfinite(fraction) || cells <= 0)
        return 0;
    return int(std::lround(std::clamp(fraction, 0.0, 1.0) * cells));
}

} // namespace vesk
