/*
 * Forwards reminder calls to a backend made by the calendar module on first use, and turns the
 * backend's change callbacks into a Qt signal. Queries and saves throw when there is no backend.
 * Callbacks take the other direction: they arrive on a foreign thread, are merged through an
 * atomic flag and are queued to the thread this object lives in.
 */
#include "platform/calendar/ModuleReminderStore.h"

#include "platform/calendar/CalendarModuleLoader.h"
#include "platform/calendar/linux/CalendarModule.h"

namespace platform::calendar {

ModuleReminderStore::ModuleReminderStore() = default;

// The backend goes first: its thread, the one that calls `changed`, ends with it.
ModuleReminderStore::~ModuleReminderStore()
{
    m_backend.reset();
}

void ModuleReminderStore::changed(void* self)
{
    auto* store = static_cast<ModuleReminderStore*>(self);
    // The first change sets the flag and queues a notice; later ones find it set and leave. Three
    // changes before delivery thus give one signal.
    if (store->m_noticePending.exchange(true))
        return;
    QMetaObject::invokeMethod(
        store,
        [store] {
            // Cleared before the signal, so a change that arrives while the slots run queues a new
            // notice instead of being lost.
            store->m_noticePending = false;
            emit store->storeChanged();
        },
        Qt::QueuedConnection);
}

module::ReminderBackend* ModuleReminderStore::backend()
{
    std::call_once(m_loaded, [this] {
        if (const auto make =
                reinterpret_cast<module::MakeRemindersFunction>(calendarModuleSymbol(module::makeRemindersSymbol)))
            m_backend.reset(make(&ModuleReminderStore::changed, this));
    });
    return m_backend.get();
}

AuthorizationStatus ModuleReminderStore::authorizationStatus()
{
    module::ReminderBackend* real = backend();
    return real ? real->authorizationStatus() : AuthorizationStatus::unknown;
}

bool ModuleReminderStore::requestFullAccess()
{
    module::ReminderBackend* real = backend();
    return real && real->requestFullAccess();
}

std::vector<StoreReminder> ModuleReminderStore::incompleteReminders(vesk::Date end)
{
    module::ReminderBackend* real = backend();
    if (!real)
        throw StoreError("The task lists did not answer.");
    return real->incompleteReminders(end);
}

void ModuleReminderStore::complete(const QString& identifier)
{
    module::ReminderBackend* real = backend();
    if (!real)
        throw StoreError("The task lists did not answer.");
    real->complete(identifier);
}

} // namespace platform::calendar
