#include "platform/calendar/ModuleEventStore.h"

#include "platform/bundle/InstallTree.h"
#include "platform/calendar/CalendarLog.h"
#include "platform/calendar/linux/CalendarModule.h"

#include <dlfcn.h>

namespace platform::calendar {

namespace {

// Kept loaded for the run once opened.
module::MakeFunction maker()
{
    static std::once_flag once;
    static module::MakeFunction make = nullptr;
    std::call_once(once, [] {
        QString error;
        void* handle = bundle::InstallTree::openModule(module::fileName, &error);
        if (!handle) {
            qCWarning(lcCalendar) << "The calendar module does not load:" << error;
            return;
        }
        make = reinterpret_cast<module::MakeFunction>(::dlsym(handle, module::makeSymbol));
        if (!make)
            qCWarning(lcCalendar) << "The calendar module has no store.";
    });
    return make;
}

} // namespace

ModuleEventStore::ModuleEventStore(QByteArray zoneId) : m_zoneId(std::move(zoneId)) {}

ModuleEventStore::~ModuleEventStore() = default;

EventStore* ModuleEventStore::store()
{
    std::call_once(m_loaded, [this] {
        if (const module::MakeFunction make = maker())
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
