/*
 * Picks the store for reminders by the same switch as the events: in memory when the calendar area
 * is simulated, otherwise backed by the module.
 */
#include "platform/calendar/ReminderStore.h"

#include "platform/calendar/ModuleReminderStore.h"
#include "platform/calendar/SimulatedReminderStore.h"
#include "platform/services/Services.h"

namespace platform::calendar {

std::unique_ptr<ReminderStore> makeReminderStore(const Services& services)
{
    if (services.simulates(platform::Area::calendar))
        return std::make_unique<SimulatedReminderStore>();
    return std::make_unique<ModuleReminderStore>();
}

} // namespace platform::calendar
