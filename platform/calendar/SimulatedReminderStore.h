#pragma once

#include "platform/calendar/ReminderStore.h"

#include <QString>

#include <functional>
#include <optional>

namespace platform::calendar {

// A scriptable reminders store: the authorization state, what a request grants or whether it
// fails, the reminders, failures of the queries and of saves. Calls are counted, and `duringRead`
// runs inside each query, where a test acts while a read is under way.
class SimulatedReminderStore final : public ReminderStore {
    Q_OBJECT

public:
    AuthorizationStatus authorizationStatus() override;
    bool requestFullAccess() override;
    std::vector<StoreReminder> incompleteReminders(vesk::Date end) override;
    void complete(const QString& identifier) override;

    // Raises the change notice as the store does, on the main thread.
    void notifyChanged() { emit storeChanged(); }

    AuthorizationStatus status = AuthorizationStatus::fullAccess;
    // What the next request turns the state into; a request that fails leaves it.
    AuthorizationStatus statusAfterRequest = AuthorizationStatus::fullAccess;
    std::optional<QString> requestFailure;
    std::optional<QString> queryFailure;
    std::optional<QString> saveFailure;
    // Every reminder of the store, completed or not; a query gives the incomplete ones.
    struct Entry {
        StoreReminder reminder;
        bool completed = false;
    };
    std::vector<Entry> reminders;
    std::function<void()> duringRead;

    int statusChecks = 0;
    int requests = 0;
    int queries = 0;
    std::vector<vesk::Date> queriedEnds;
    std::vector<QString> completions;
};

} // namespace platform::calendar
