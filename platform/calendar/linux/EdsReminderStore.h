#pragma once

#include "platform/calendar/linux/CalendarModule.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace platform::calendar {

// The desktop's task lists in Evolution Data Server: every enabled task list, local, CalDAV and
// online accounts alike. The desktop asks no permission, so access is full whenever the source
// registry answers on the session bus and unknown while it does not. Calls run on the calling
// thread, one at a time; between calls a thread of the store's own dispatches the lists' change
// signals. A call is cancelled after `callLimitMs`, so one hung call never holds its caller.
class EdsReminderStore final : public module::ReminderBackend {
public:
    static constexpr int callLimitMs = 10'000;

    EdsReminderStore(module::ChangeFunction changed, void* context);
    ~EdsReminderStore() override;

    AuthorizationStatus authorizationStatus() override;
    bool requestFullAccess() override;
    std::vector<StoreReminder> incompleteReminders(vesk::Date end) override;
    void complete(const QString& identifier) override;

private:
    struct Lists;
    class Turn {
    public:
        explicit Turn(EdsReminderStore& store);
        ~Turn();
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;

    private:
        EdsReminderStore& m_store;
    };

    void watch();
    template <typename Work>
    auto call(Work work);

    module::ChangeFunction m_changed;
    void* m_changeContext;
    void* m_context; // the GLib main context the store's objects signal on, owned
    std::unique_ptr<Lists> m_lists;
    std::mutex m_mutex;
    std::condition_variable m_turn;
    int m_calls = 0;         // calls waiting for or holding the context
    bool m_watching = false; // the watcher iterates the context
    bool m_quit = false;
    std::thread m_watcher;
};

} // namespace platform::calendar
