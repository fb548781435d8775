/*
 * Forwards calls to a store that the calendar module makes on first use and that this object then
 * owns. Without it the status reads unknown, an access request is refused and a query throws, so a
 * missing module is not mistaken for an empty calendar.
 */
#include "platform/calendar/ModuleEventStore.h"

#include "platform/calendar/CalendarModuleLoader.h"
#include "platform/calendar/linux/CalendarModule.h"

namespace platform::calendar {

ModuleEventStore::ModuleEventStore(QByteArray zoneId) : m_zoneId(std::move(zoneId)) {}

ModuleEventStore::~ModuleEventStore() = default;

EventStore* ModuleEventStore::store()
{
    // A missing symbol still uses up the flag, so this object does not try the load again.
    std::call_once(m_loaded, [this] {
        if (const auto make = reinterpret_cast<module::MakeFunction>(calendarModuleSymbol(module::makeSymbol)))
            m_store.reset(make(m_zoneId.constData()));
    });
    return m_store.get();
}

AuthorizationStatus ModuleEventStore::authorizationStatus()
{
    EventStore* real = store();
    return real ? real->authorizationStatus() : AuthorizationStatus::unknown;
}

bool ModuleEventStore::requestFullAccess()
{
    EventStore* real = store();
    return real && real->requestFullAccess();
}

std::vector<StoreEvent> ModuleEventStore::events(vesk::Date start, vesk::Date end)
{
    EventStore* real = store();
    if (!real)
        throw StoreError("The calendar store did not answer.");
    return real->events(start, end);
}

} // namespace platform::calendar
