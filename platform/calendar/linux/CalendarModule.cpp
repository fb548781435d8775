#include "platform/calendar/linux/CalendarModule.h"

#include "platform/calendar/linux/EdsEventStore.h"

extern "C" __attribute__((visibility("default"))) platform::calendar::EventStore* tallowmere_calendar_store(
    const char* zoneId)
{
    return new platform::calendar::EdsEventStore(QByteArray(zoneId));
}
