#pragma once

#include "app/panel/AgendaEvent.h"
#include "platform/calendar/EventStore.h"
#include "platform/calendar/LinkDetector.h"
#include "platform/calendar/StoreActor.h"
#include "shared/CalendarContext.h"

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

namespace vesk {

// What one read of the calendar found.
struct AgendaReading {
    AgendaAccess access = AgendaAccess::unavailable;
    std::vector<AgendaEvent> day;
    std::optional<std::vector<AgendaEvent>> today; // present with full access only
};

// The panel services' reader of the user's calendar. Its operations run one at a time on its own
// serial executor, the only place that touches the store; `read` and `request` hand their results
// back on the main thread.
class CalendarLink : public std::enable_shared_from_this<CalendarLink> {
public:
    // Without a store (a program that reads no calendar) the access is unavailable.
    CalendarLink(platform::calendar::EventStore* store, platform::executor::Executor& executor,
        std::function<CalendarContext()> calendar);

    // Asks for access; `done` gets the granted flag, or nothing when the request failed.
    void request(std::stop_token stop, std::function<void(std::optional<bool>)> done);
    // Reads the access and the two days; `done` gets nothing when the store failed meanwhile.
    void read(Date day, Date today, std::stop_token stop, std::function<void(std::optional<AgendaReading>)> done);

    // The same operations on the calling thread (the executor's worker, or a test).
    bool request();
    AgendaReading read(Date day, Date today);
    std::vector<AgendaEvent> records(Date day);
    std::vector<platform::calendar::StoreEvent> events(Date day);
    std::optional<QString> conferencingURL(const platform::calendar::StoreEvent& event) const;

private:
    platform::calendar::EventStore* m_store;
    platform::calendar::StoreActor m_actor;
    std::function<CalendarContext()> m_calendar;
    platform::calendar::LinkDetector m_linkDetector;
};

} // namespace vesk
