/*
 * Chooses between the simulated backlight and the panel's, and carries out the simulated one's
 * writes.
 */
#include "platform/power/Backlight.h"

#include "platform/power/linux/SysBacklight.h"
#include "platform/services/Services.h"

#include <algorithm>

namespace platform::power {

bool SimulatedBacklight::setLevel(double level)
{
    // Counted before the check, so refused writes show in the count too.
    ++m_writes;
    if (!m_level || !m_writable)
        return false;
    m_level = std::clamp(level, 0.0, 1.0);
    return true;
}

std::unique_ptr<Backlight> makeBacklight(const platform::Services& services)
{
    if (services.simulates(platform::Area::power))
        return std::make_unique<SimulatedBacklight>();
    return std::make_unique<SysBacklight>();
}

} // namespace platform::power
