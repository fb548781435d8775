#pragma once

#include "platform/calendar/EventStore.h"
#include "platform/calendar/StoreReminder.h"

#include <QObject>

#include <memory>
#include <vector>

namespace platform {
class Services;
}

namespace platform::calendar {

// The user's reminders in every task list. The queries block: call them off the main thread, one
// at a time (the reminders link's serial executor does both). `storeChanged` is emitted on the main
// thread, once for the changes that arrive before it is delivered; it only starts once the store
// has been read.
class ReminderStore : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual AuthorizationStatus authorizationStatus() = 0;
    // Asks for full access to reminders; whether it was granted. Throws StoreError when it cannot ask.
    virtual bool requestFullAccess() = 0;
    // The reminders not completed whose due date lies before `end`, in the store's order. Throws
    // StoreError when the store cannot answer.
    virtual std::vector<StoreReminder> incompleteReminders(vesk::Date end) = 0;
    // Marks the reminder completed and saves it; an identifier that names no reminder does nothing.
    // Throws StoreError when the save fails.
    virtual void complete(const QString& identifier) = 0;

signals:
    void storeChanged();
};

// The simulated store when TALLOWMERE_SIMULATE names "calendar", else the desktop's task lists.
std::unique_ptr<ReminderStore> makeReminderStore(const Services& services);

} // namespace platform::calendar
