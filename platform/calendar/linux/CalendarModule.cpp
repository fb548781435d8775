/*
 * Exports the module's two factories under plain C names with default visibility, so that a lookup
 * by symbol name finds them. The caller owns the object each one returns.
 */
#include "platform/calendar/linux/CalendarModule.h"

#include "platform/calendar/linux/EdsEventStore.h"
#include "platform/calendar/linux/EdsReminderStore.h"

extern "C" __attribute__((visibility("default"))) platform::calendar::EventStore* tallowmere_calendar_store(
    const char* zoneId)
{
    return new platform::calendar::EdsEventStore(QByteArray(zoneId));
}

extern "C" __attribute__((visibility("default"))) platform::calendar::module::ReminderBackend*
tallowmere_reminder_backend(platform::calendar::module::ChangeFunction changed, void* context)
{
    return new platform::calendar::EdsReminderStore(changed, context);
}
