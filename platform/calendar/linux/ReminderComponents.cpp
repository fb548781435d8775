/*
 * Translates between iCalendar tasks and the reminders the rest of the program sees. On reading, a
 * task that is still to do becomes a reminder with its due time resolved through the caller's zone
 * lookup and an identifier naming list, task and occurrence. On completing, `reminderAddress`
 * takes that identifier apart again, so the writer in `reminderFrom` and this reader must change
 * together.
 */
#include "platform/calendar/linux/ReminderComponents.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <QTimeZone>

namespace platform::calendar::eds {

namespace {

// Absent when the task has no usable due time. The day is set in every other case, the time only
// when DUE has one, and the instant only when a zone is known too.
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
    // A due date without a time stays a bare day, with neither time nor instant.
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
        // The lookup may return null, which leaves the instant unset.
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
    // A missing percentage counts as unfinished, and so does 99; 100 is done even if the status
    // does not say so.
    Ref<ICalProperty> percent(i_cal_component_get_first_property(todo, I_CAL_PERCENTCOMPLETE_PROPERTY));
    return !percent || i_cal_property_get_percentcomplete(percent.get()) < 100;
}

StoreReminder reminderFrom(
    ICalComponent* todo, const QString& listUid, const QString& listTitle, const ZoneLookup& zones)
{
    StoreReminder reminder;
    if (const auto uid = text(i_cal_component_get_uid(todo))) {
        // Gives ["list","task"], or ["list","task","19700103T000000Z"] for a single occurrence.
        // The order is the one `reminderAddress` reads.
        QJsonArray parts{listUid, *uid};
        Ref<ICalTime> recurrence(i_cal_component_get_recurrenceid(todo));
        if (recurrence && !i_cal_time_is_null_time(recurrence.get())) {
            if (gchar* written = i_cal_time_as_ical_string(recurrence.get())) {
                if (*written)
                    parts.append(QString::fromUtf8(written));
                g_free(written);
            }
        }
        reminder.identifier = QString::fromUtf8(QJsonDocument(parts).toJson(QJsonDocument::Compact));
    }
    reminder.title = text(i_cal_component_get_summary(todo));
    reminder.due = dueOf(todo, zones);
    reminder.listTitle = listTitle;
    return reminder;
}

std::optional<ReminderAddress> reminderAddress(const QString& identifier)
{
    ReminderAddress address;
    if (const qsizetype list = identifier.indexOf(QLatin1Char('\n')); list >= 0) {
        // Written by earlier versions: the parts joined by line feeds, read as they were then. JSON
        // text never holds a raw line feed.
        address = {identifier.left(list), identifier.mid(list + 1).toUtf8(), {}};
        // The first line feed ends the list's uid and the last one starts the recurrence id:
        // "list", "task" and "rid" joined by line feeds come apart into these three, while "list"
        // and "task" alone leave the recurrence id empty.
        if (const qsizetype rid = address.uid.lastIndexOf('\n'); rid >= 0) {
            address.recurrenceId = address.uid.mid(rid + 1);
            address.uid.truncate(rid);
        }
    } else {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(identifier.toUtf8(), &error);
        const QJsonArray parts = document.array();
        // Text that is no JSON array yields an empty `parts`, so taking the array before this
        // check does no harm.
        if (error.error != QJsonParseError::NoError || !document.isArray() || parts.size() < 2 || parts.size() > 3)
            return std::nullopt;
        for (const QJsonValue& part : parts)
            if (!part.isString())
                return std::nullopt;
        address = {parts[0].toString(), parts[1].toString().toUtf8(),
            parts.size() == 3 ? parts[2].toString().toUtf8() : QByteArray()};
    }
    // Holds for both forms: without a list and a task uid there is nothing to look up.
    if (address.listUid.isEmpty() || address.uid.isEmpty())
        return std::nullopt;
    return address;
}

} // namespace platform::calendar::eds
