/*
 * Picks the wake backend: one whose signals are raised by hand, or one that listens to logind. The
 * caller owns the result.
 */
#include "platform/wake/Wake.h"

#include "platform/services/Services.h"
#include "platform/wake/linux/LogindWake.h"

namespace platform::wake {

Wake::Wake(QObject* parent) : QObject(parent) {}

Wake::~Wake() = default;

std::unique_ptr<Wake> makeWake(const Services& services)
{
    if (services.simulates(platform::Area::wake))
        return std::make_unique<SimulatedWake>();
    return std::make_unique<LogindWake>();
}

} // namespace platform::wake
