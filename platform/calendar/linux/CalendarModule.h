#pragma once

// The desktop's calendar store lives in a module of its own: Evolution Data Server and the dozens of
// libraries it brings load on the first calendar read, off the main thread, never at start-up.
// Both sides are built together from this header; nothing else calls the module.

#include "platform/calendar/EventStore.h"
#include "platform/calendar/StoreReminder.h"

#include <vector>

namespace platform::calendar {

namespace module {

// The task lists' side of the store, as the module gives it. Queries block and come one at a time;
// the change function may be called from any thread.
class ReminderBackend {
public:
    virtual ~ReminderBackend() = default;

    virtual AuthorizationStatus authorizationStatus() = 0;
    virtual bool requestFullAccess() = 0;
    virtual std::vector<StoreReminder> incompleteReminders(vesk::Date end) = 0;
    virtual void complete(const QString& identifier) = 0;
};

// Makes the store; `zoneId` is the IANA time zone floating times are read in, or empty for the system's.
using MakeFunction = EventStore* (*)(const char* zoneId);
inline constexpr const char* makeSymbol = "tallowmere_calendar_store";
// Makes the task lists' store; `changed(context)` tells of each change the lists report.
using ChangeFunction = void (*)(void* context);
using MakeRemindersFunction = ReminderBackend* (*)(ChangeFunction changed, void* context);
inline constexpr const char* makeRemindersSymbol = "tallowmere_reminder_backend";
inline constexpr const char* fileName = "libtallowmere-calendar.so";

} // namespace module

} // namespace platform::calendar

extern "C" platform::calendar::EventStore* tallowmere_calendar_store(const char* zoneId);
extern "C" platform::calendar::module::ReminderBackend* tallowmere_reminder_backend(
    platform::calendar::module::ChangeFunction changed, void* context);
