/*
 * Opens the calendar module once per process and looks up its functions by name. A failed open
 * leaves a null handle behind, so later lookups return null without opening or logging again.
 */
#include "platform/calendar/CalendarModuleLoader.h"

#include "platform/bundle/InstallTree.h"
#include "platform/calendar/CalendarLog.h"
#include "platform/calendar/linux/CalendarModule.h"

#include <dlfcn.h>

#include <mutex>

namespace platform::calendar {

void* calendarModuleSymbol(const char* name)
{
    static std::once_flag once;
    static void* handle = nullptr;
    // Concurrent first callers wait here until the open has finished, so each reads the final
    // handle.
    std::call_once(once, [] {
        QString error;
        handle = bundle::InstallTree::openModule(module::fileName, &error);
        if (!handle)
            qCWarning(lcCalendar) << "The calendar module does not load:" << error;
    });
    if (!handle)
        return nullptr;
    void* symbol = ::dlsym(handle, name);
    if (!symbol)
        qCWarning(lcCalendar) << "The calendar module has no" << name;
    return symbol;
}

} // namespace platform::calendar
