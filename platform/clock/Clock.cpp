#include "platform/clock/Clock.h"

#include <limits>

namespace platform::clock {

double Clock::wallSince(vesk::Date earlier) const
{
    const double interval = now().since(earlier);
    return interval < 0 ? std::numeric_limits<double>::infinity() : interval;
}

} // namespace platform::clock
