#include "platform/calendar/linux/ReminderComponents.h"

#include <QTimeZone>

namespace platform::calendar::eds {

namespace {

std::optional<DueComponents> dueOf(ICalComponent* todo, const ZoneLookup& zones)
{
    Ref<ICalProperty> property(i_cal_component_get_first_property(todo, I_CAL_DUE_PROPERTY));
    if (!property)
        return std::nullopt;
    Ref<ICalTime> due(i_cal_property_get_due(property.get()));
    if (!due || i_cal_time_is_null_time(due.get()) || !i_cal_time_is_valid_time(due.get()))
        return std::nullopt;
    DueComponents components;
    components.day =
        QDate(i_cal_time_get_year(due.get()), i_cal_time_get_month(due.get()), i_cal_time_get_day(due.get()));
    if (i_cal_time_is_date(due.get()))
        return components;
    int hour = 0, minute = 0, second = 0;
    i_cal_time_get_time(due.get(), &hour, &minute, &second);
    // A leap second reads as the last second before it.
    components.time = QTime(hour, minute, std::min(second, 59));
    ICalTimezone* zone = nullptr;
    if (i_cal_time_is_utc(due.get())) {
        zone = i_cal_timezone_get_utc_timezone();
    } else if (Ref<ICalParameter> tzid{i_cal_property_get_first_parameter(property.get(), I_CAL_TZID_PARAMETER)}) {
        if (const char* name = i_cal_parameter_get_tzid(tzid.get()); name && *name)
            zone = zones(name);
    }
    // An unknown zone reads as a floating time, in the reader's own zone.
    if (zone && components.day.isValid() && components.time->isValid())
        components.instant = vesk::Date::fromUnix(double(i_cal_time_as_timet_with_zone(due.get(), zone)));
    return components;
}

} // namespace

bool isIncomplete(ICalComponent* todo)
{
    if (Ref<ICalProperty> completed{i_cal_component_get_first_property(todo, I_CAL_COMPLETED_PROPERTY)})
        return false;
    const ICalPropertyStatus status = i_cal_component_get_status(todo);
    if (status == I_CAL_STATUS_COMPLETED || status == I_CAL_STATUS_CANCELLED)
        return false;
    Ref<ICalProperty> percent(i_cal_component_get_first_property(todo, I_CAL_PERCENTCOMPLETE_PROPERTY));
    return !percent || i_cal_property_get_percentcomplete(percent.get()) < 100;
}

StoreReminder reminderFrom(
    ICalComponent* todo, const QString& listUid, const QString& listTitle, const ZoneLookup& zones)
{
    StoreReminder reminder;
    if (const auto uid = text(i_cal_component_get_uid(todo))) {
        reminder.identifier = listUid + QLatin1Char('\n') + *uid;
        Ref<ICalTime> recurrence(i_cal_component_get_recurrenceid(todo));
        if (recurrence && !i_cal_time_is_null_time(recurrence.get())) {
            if (gchar* written = i_cal_time_as_ical_string(recurrence.get())) {
                reminder.identifier += QLatin1Char('\n') + QString::fromUtf8(written);
                g_free(written);
            }
        }
    }
    reminder.title = text(i_cal_component_get_summary(todo));
    reminder.due = dueOf(todo, zones);
    reminder.listTitle = listTitle;
    return reminder;
}

std::optional<ReminderAddress> reminderAddress(const QString& identifier)
{
    const qsizetype list = identifier.indexOf(QLatin1Char('\n'));
    if (list <= 0 || list + 1 == identifier.size())
        return std::nullopt;
    ReminderAddress address{identifier.left(list), identifier.mid(list + 1).toUtf8(), {}};
    // UIDs hold no line feed in practice: the last one, when there is a second, starts the
    // recurrence id.
    if (const qsizetype rid = address.uid.lastIndexOf('\n'); rid >= 0) {
        address.recurrenceId = address.uid.mid(rid + 1);
        address.uid.truncate(rid);
    }
    if (address.uid.isEmpty())
        return std::nullopt;
    return address;
}

} // namespace platform::calendar::eds
