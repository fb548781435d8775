/*
 * Chooses the volumes backend at creation: the simulated one starts without volumes, and the Linux
 * one reads the machine's own root.
 */
#include "platform/volumes/Volumes.h"

#include "platform/services/Services.h"
#include "platform/volumes/SimulatedVolumes.h"
#include "platform/volumes/linux/LinuxVolumes.h"

namespace platform::volumes {

std::unique_ptr<Volumes> makeVolumes(const platform::Services& services)
{
    if (services.simulates(platform::Area::volumes))
        return std::make_unique<SimulatedVolumes>();
    return std::make_unique<LinuxVolumes>();
}

} // namespace platform::volumes
