/*
 * Picks the backend for holds against idle suspend: an in-memory one when the power area is
 * simulated, else one that asks the desktop's inhibitor services.
 */
#include "platform/power/PowerAssertions.h"

#include "platform/power/SimulatedPowerAssertions.h"
#include "platform/power/linux/InhibitAssertions.h"
#include "platform/services/Services.h"

namespace platform::power {

std::unique_ptr<PowerAssertions> makePowerAssertions(const platform::Services& services)
{
    if (services.simulates(platform::Area::power))
        return std::make_unique<SimulatedPowerAssertions>();
    return std::make_unique<InhibitAssertions>();
}

} // namespace platform::power
