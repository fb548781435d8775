/*
 * Picks the appearance backend from the services it is given: the simulated one when they simulate
 * the appearance area, otherwise the Linux one.
 */
#include "platform/appearance/DesktopAppearance.h"

#include "platform/appearance/linux/LinuxDesktopAppearance.h"
#include "platform/appearance/SimulatedDesktopAppearance.h"

namespace platform::appearance {

std::unique_ptr<DesktopAppearance> makeDesktopAppearance(const platform::Services& services)
{
    if (services.simulates(platform::Area::appearance))
        return std::make_unique<SimulatedDesktopAppearance>();
    return std::make_unique<LinuxDesktopAppearance>();
}

} // namespace platform::appearance
