#pragma once

#include "platform/calendar/EventStore.h"

#include <QString>

namespace platform::calendar {

// A scriptable store: set the authorization state, what a request grants or whether it fails, the
// events, and a failure of the queries. Requests and queries are counted.
class SimulatedEventStore final : public EventStore {
public:
    AuthorizationStatus authorizationStatus() override { return status; }
    bool requestFullAccess() override;
    std::vector<StoreEvent> events(vesk::Date start, vesk::Date end) override;

    AuthorizationStatus status = AuthorizationStatus::fullAccess;
    // What the next request turns the state into; a request that fails leaves it.
    AuthorizationStatus statusAfterRequest = AuthorizationStatus::fullAccess;
    std::optional<QString> requestFailure;
    std::optional<QString> queryFailure;
    std::vector<StoreEvent> storeEvents;

    int requests = 0;
    int queries = 0;
    std::vector<std::pair<vesk::Date, vesk::Date>> queried; // the intervals asked for
};

} // namespace platform::calendar
