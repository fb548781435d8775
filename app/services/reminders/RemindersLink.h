#pragma once

#include "app/panel/AgendaEvent.h"
#include "app/services/reminders/ReminderItem.h"
#include "platform/calendar/ReminderStore.h"
#include "platform/calendar/StoreActor.h"
#include "shared/CalendarContext.h"

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <utility>
#include <vector>

namespace vesk {

// What one read of the reminders found.
struct RemindersReading {
    AgendaAccess access = AgendaAccess::unavailable;
    std::vector<ReminderItem> items; // empty unless the access is ready

    bool operator==(const RemindersReading&) const = default;
};

// The reminders service's reader of the user's task lists. Its operations run one at a time on its
// own serial executor, the only place that touches the store, and hand their results back on the
// main thread.
class RemindersLink : public std::enable_shared_from_this<RemindersLink> {
public:
    static constexpr std::size_t limit = 40;

    // Without a store (a program that reads no reminders) the access is unavailable.
    RemindersLink(platform::calendar::ReminderStore* store, platform::executor::Executor& executor,
        std::function<CalendarContext()> calendar);

    // Asks for access; `done` gets the granted flag, or nothing when the request failed.
    void request(std::stop_token stop, std::function<void(std::optional<bool>)> done);
    // Reads the access and the reminders due by the end of `now`'s day; `done` gets nothing when
    // the store failed meanwhile.
    void read(Date now, std::stop_token stop, std::function<void(std::optional<RemindersReading>)> done);
    // Marks the reminder done; `done` gets whether the store saved it.
    void complete(const QString& id, std::stop_token stop, std::function<void(bool)> done);
    // The access as the store reports it, without reading.
    void status(std::stop_token stop, std::function<void(AgendaAccess)> done);

    // The same operations on the calling thread (the executor's worker, or a test); they throw the
    // store's errors.
    bool request();
    RemindersReading read(Date now);
    void complete(const QString& id);
    AgendaAccess status();

    // The items of one answer of the store, as a read at `now` keeps them: dated earliest first,
    // equal dues in the store's order, undated last, at most `limit`.
    static std::vector<ReminderItem> items(
        const std::vector<platform::calendar::StoreReminder>& found, Date now, const CalendarContext& calendar);
    // The moment a due date names in `calendar`; none when it names no date.
    static std::optional<Date> dueDate(const platform::calendar::DueComponents& due, const CalendarContext& calendar);

private:
    platform::calendar::ReminderStore* m_store;
    platform::calendar::StoreActor m_actor;
    std::function<CalendarContext()> m_calendar;
};

} // namespace vesk
