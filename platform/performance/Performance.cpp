/*
 * Chooses the load backend at creation: the simulated one if the services simulate the performance
 * area, otherwise the Linux one with its default root.
 */
#include "platform/performance/Performance.h"

#include "platform/performance/SimulatedPerformance.h"
#include "platform/performance/linux/LinuxPerformance.h"
#include "platform/services/Services.h"

namespace platform::performance {

std::unique_ptr<Performance> makePerformance(const platform::Services& services)
{
    if (services.simulates(platform::Area::performance))
        return std::make_unique<SimulatedPerformance>();
    return std::make_unique<LinuxPerformance>();
}

} // namespace platform::performance
