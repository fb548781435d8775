/*
 * Chooses the backend when called: the simulated one if the services ask for it, otherwise the
 * Linux one, owned by the caller.
 */
#include "platform/windows/Windows.h"

#include "platform/services/Services.h"
#include "platform/windows/SimulatedWindows.h"
#include "platform/windows/linux/LinuxWindows.h"

namespace platform::windows {

std::unique_ptr<Windows> makeWindows(const Services& services)
{
    if (services.simulates(platform::Area::windows))
        return std::make_unique<SimulatedWindows>();
    return std::make_unique<LinuxWindows>();
}

} // namespace platform::windows
