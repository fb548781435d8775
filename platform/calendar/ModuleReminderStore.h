#pragma once

#include "platform/calendar/ReminderStore.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace platform::calendar {

namespace module {
class ReminderBackend;
}

// The desktop's task lists, loaded from the calendar module on the first call. Calls come from the
// executor's threads, one at a time, so the module's libraries load there. The module's change
// notices, from its own thread, reach the main thread as one `storeChanged` per turn of its loop.
// Without the module the store reads as one that does not answer.
class ModuleReminderStore final : public ReminderStore {
    Q_OBJECT

public:
    ModuleReminderStore();
    ~ModuleReminderStore() override;

    AuthorizationStatus authorizationStatus() override;
    bool requestFullAccess() override;
    std::vector<StoreReminder> incompleteReminders(vesk::Date end) override;
    void complete(const QString& identifier) override;

private:
    static void changed(void* self);
    module::ReminderBackend* backend();

    std::once_flag m_loaded;
    std::unique_ptr<module::ReminderBackend> m_backend;
    std::atomic<bool> m_noticePending{false};
};

} // namespace platform::calendar
