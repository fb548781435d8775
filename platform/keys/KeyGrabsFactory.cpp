/*
 * Creates the key backend without a parent, so the returned pointer is its sole owner: simulated
 * or X11, as the services say.
 */
#include "platform/keys/KeyGrabs.h"
#include "platform/keys/SimulatedKeyGrabs.h"
#include "platform/keys/linux/X11KeyGrabs.h"
#include "platform/services/Services.h"

namespace platform::keys {

std::unique_ptr<KeyGrabs> makeKeyGrabs(const platform::Services& services)
{
    if (services.simulates(Area::keys))
        return std::make_unique<SimulatedKeyGrabs>();
    return std::make_unique<X11KeyGrabs>();
}

} // namespace platform::keys
