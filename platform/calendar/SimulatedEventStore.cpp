/*
 * Plays a calendar store from public fields that the caller fills in. Calls are recorded before a
 * scripted failure is thrown, so failed ones count too.
 */
#include "platform/calendar/SimulatedEventStore.h"

namespace platform::calendar {

bool SimulatedEventStore::requestFullAccess()
{
    ++requests;
    if (requestFailure)
        throw StoreError(requestFailure->toStdString());
    status = statusAfterRequest;
    return status == AuthorizationStatus::fullAccess;
}

std::vector<StoreEvent> SimulatedEventStore::events(vesk::Date start, vesk::Date end)
{
    ++queries;
    queried.emplace_back(start, end);
    if (queryFailure)
        throw StoreError(queryFailure->toStdString());
    std::vector<StoreEvent> found;
    for (const auto& event : storeEvents) {
        // Events without a positive length still belong to the day they start in.
        const bool overlaps = event.startDate < end && (event.endDate > start || event.startDate >= start);
        // For the interval 10 to 20, an event from 5 to 10 is left out, while 10 to 10 and 15 to
        // 30 are kept.
        if (overlaps)
            found.push_back(event);
    }
    return found;
}

} // namespace platform::calendar
