// GLib's headers use the word Qt defines as a macro for its signals, so they come first.
#include "platform/calendar/linux/ReminderComponents.h"

#include <cstdint>
#include <cstdlib>
#include <string>

// A task list's iCalendar text, as a list may hold anything: no crash, and every task becomes a
// reminder whose identifier, when it has one, names its list and its UID again, whatever the UID holds.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace platform::calendar;
    const std::string text(reinterpret_cast<const char*>(data), size);
    ICalComponent* parsed = i_cal_component_new_from_string(text.c_str());
    if (!parsed)
        return 0;
    const eds::ZoneLookup zones = [](const char* tzid) -> ICalTimezone* {
        ICalTimezone* zone = i_cal_timezone_get_builtin_timezone_from_tzid(tzid);
        return zone ? zone : i_cal_timezone_get_builtin_timezone(tzid);
    };
    const auto check = [&](ICalComponent* todo) {
        eds::isIncomplete(todo);
        const StoreReminder reminder = eds::reminderFrom(todo, QStringLiteral("list"), QStringLiteral("List"), zones);
        if (reminder.title && reminder.title->isEmpty())
            std::abort();
        if (reminder.due && reminder.due->instant && !(reminder.due->day.isValid() && reminder.due->time))
            std::abort();
        if (reminder.identifier.isEmpty())
            return;
        const auto address = eds::reminderAddress(reminder.identifier);
        if (!address || address->listUid != QStringLiteral("list"))
            std::abort();
        const QByteArray uid = QString::fromUtf8(i_cal_component_get_uid(todo)).toUtf8();
        if (address->uid != uid)
            std::abort();
        // A UID that looks like an earlier identifier's tail must not gain a recurrence id.
        const eds::Ref<ICalProperty> recurrence(i_cal_component_get_first_property(todo, I_CAL_RECURRENCEID_PROPERTY));
        if (!recurrence && !address->recurrenceId.isEmpty())
            std::abort();
    };
    if (i_cal_component_isa(parsed) == I_CAL_VTODO_COMPONENT)
        check(parsed);
    for (ICalComponent* todo = i_cal_component_get_first_component(parsed, I_CAL_VTODO_COMPONENT); todo;
         todo = i_cal_component_get_next_component(parsed, I_CAL_VTODO_COMPONENT)) {
        check(todo);
        g_object_unref(todo);
    }
    g_object_unref(parsed);
    return 0;
}
