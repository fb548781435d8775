/*
 * Picks the store for events: an in-memory one when the services simulate the calendar area,
 * otherwise one that opens the module on its first call.
 */
#include "platform/calendar/EventStore.h"

#include "platform/calendar/SimulatedEventStore.h"
#include "platform/calendar/ModuleEventStore.h"
#include "platform/services/Services.h"

namespace platform::calendar {

std::unique_ptr<EventStore> makeEventStore(const Services& services)
{
    if (services.simulates(platform::Area::calendar))
        return std::make_unique<SimulatedEventStore>();
    return std::make_unique<ModuleEventStore>();
}

} // namespace platform::calendar
