/*
 * Chooses the source of screens once, at creation: where the services simulate this area, a
 * scripted set that starts with one built-in panel, otherwise the screens of the running desktop.
 */
#include "platform/screens/Screens.h"

#include "platform/screens/SimulatedScreens.h"
#include "platform/screens/linux/LinuxScreens.h"
#include "platform/services/Services.h"

namespace platform::screens {

std::unique_ptr<Screens> makeScreens(const Services& services, defaults::Defaults& defaults)
{
    if (services.simulates(platform::Area::screens)) {
        auto simulated = std::make_unique<SimulatedScreens>(defaults);
        simulated->setDisplays({SimulatedScreens::builtInDisplay()});
        return simulated;
    }
    return std::make_unique<LinuxScreens>(defaults);
}

} // namespace platform::screens
