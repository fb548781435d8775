/*
 * Plays a reminders store from public fields, recording each call before any scripted failure.
 * Completing a reminder changes its entry, so later queries leave it out.
 */
#include "platform/calendar/SimulatedReminderStore.h"

#include <QTimeZone>

namespace platform::calendar {

AuthorizationStatus SimulatedReminderStore::authorizationStatus()
{
    ++statusChecks;
    return status;
}

bool SimulatedReminderStore::requestFullAccess()
{
    ++requests;
    if (requestFailure)
        throw StoreError(requestFailure->toStdString());
    status = statusAfterRequest;
    return status == AuthorizationStatus::fullAccess;
}

std::vector<StoreReminder> SimulatedReminderStore::incompleteReminders(vesk::Date end)
{
    ++queries;
    queriedEnds.push_back(end);
    std::vector<StoreReminder> found;
    for (const auto& entry : reminders) {
        // The simulated store reads a day alone and a floating time as UTC; tests that look at the
        // window's edge give moments.
        if (entry.completed)
            continue;
        // A reminder without a due date skips the window test and is returned whatever the end is.
        if (const auto& due = entry.reminder.due) {
            // The exact moment wins when there is one. Otherwise a day alone counts from 00:00
            // UTC, so one due on 10 March is left out when the end is 10 March 00:00 UTC.
            const vesk::Date at = due->instant.value_or(
                vesk::Date::fromQDateTime(QDateTime(due->day, due->time.value_or(QTime(0, 0)), QTimeZone::utc())));
            if (!(at < end))
                continue;
        }
        found.push_back(entry.reminder);
    }
    // Runs after the result is gathered, so reminders changed here show up in the next query, but
    // before the failure check, so a failure set here hits this one.
    if (duringRead)
        duringRead();
    if (queryFailure)
        throw StoreError(queryFailure->toStdString());
    return found;
}

void SimulatedReminderStore::complete(const QString& identifier)
{
    completions.push_back(identifier);
    if (saveFailure)
        throw StoreError(saveFailure->toStdString());
    for (auto& entry : reminders) {
        if (entry.reminder.identifier == identifier)
            entry.completed = true;
    }
}

} // namespace platform::calendar
