/*
 * Chooses the simulated or the Linux network backend from the services, and answers whether a path
 * goes out through a given kind of interface.
 */
#include "platform/network/Network.h"

#include "platform/network/SimulatedNetwork.h"
#include "platform/network/linux/LinuxNetwork.h"
#include "platform/services/Services.h"

#include <algorithm>

namespace platform::network {

bool NetworkPath::usesInterfaceType(InterfaceType type) const
{
    // A path with no used types gives false for every kind.
    return std::find(usedTypes.begin(), usedTypes.end(), type) != usedTypes.end();
}

std::unique_ptr<Network> makeNetwork(const platform::Services& services)
{
    if (services.simulates(platform::Area::network))
        return std::make_unique<SimulatedNetwork>();
    return std::make_unique<LinuxNetwork>();
}

} // namespace platform::network
