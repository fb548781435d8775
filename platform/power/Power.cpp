/*
 * Picks the simulated or the Linux power backend; the Linux one's notification sources keep a
 * reference to the clock, so the clock must outlive them.
 */
#include "platform/power/Power.h"

#include "platform/power/SimulatedPower.h"
#include "platform/power/linux/LinuxPower.h"
#include "platform/services/Services.h"

namespace platform::power {

std::unique_ptr<Power> makePower(const platform::Services& services, clock::Clock& clock)
{
    if (services.simulates(platform::Area::power))
        return std::make_unique<SimulatedPower>();
    return std::make_unique<LinuxPower>(clock);
}

} // namespace platform::power
