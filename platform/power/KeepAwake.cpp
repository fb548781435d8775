/*
 * Builds the keep-awake backend, simulated or backed by the desktop's inhibitors, and gives it to
 * the caller; nothing is inhibited until the first toggle.
 */
#include "platform/power/KeepAwake.h"

#include "platform/power/SimulatedKeepAwake.h"
#include "platform/power/linux/InhibitKeepAwake.h"
#include "platform/services/Services.h"

namespace platform::power {

std::unique_ptr<KeepAwake> makeKeepAwake(const platform::Services& services)
{
    if (services.simulates(platform::Area::power))
        return std::make_unique<SimulatedKeepAwake>();
    return std::make_unique<InhibitKeepAwake>();
}

} // namespace platform::power
