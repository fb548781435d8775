#pragma once

#include "app/panel/AgendaEvent.h"
#include "shared/CalendarContext.h"
#include "shared/Date.h"
#include "shared/InstrumentReading.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

namespace platform::calendar {
class EventStore;
}
namespace platform::clock {
class Clock;
}
namespace platform::executor {
class Executor;
}

namespace vesk {

class CalendarLink;
struct AgendaReading;

// The panel services' agenda: the calendar access, the events of the selected day and today's
// events, read through the calendar link at most every `interval` seconds unless forced. Main
// thread only.
class PanelAgendaServices final : public QObject {
    Q_OBJECT

public:
    // What the agenda reads with. Without a store the calendar is unavailable.
    struct Platform {
        platform::clock::Clock& clock;
        platform::executor::Executor& executor;
        platform::calendar::EventStore* store = nullptr;
        std::function<CalendarContext()> calendar = &CalendarContext::current;
    };

    static constexpr double interval = 20; // seconds between unforced reads

    explicit PanelAgendaServices(Platform platform, QObject* parent = nullptr);
    ~PanelAgendaServices() override;

    AgendaAccess access() const { return m_access; }
    const std::vector<AgendaEvent>& events() const { return m_events; }
    Date selectedDay() const { return m_selectedDay; }
    bool busy() const { return m_busy; }
    const std::vector<AgendaEvent>& workAgenda() const { return m_workAgenda; }
    std::optional<int> todayCount() const { return m_todayCount; }
    std::optional<Date> todayDate() const { return m_todayDate; }
    std::optional<InstrumentReading> calendarReading() const;

    // Reads the agenda unless a read runs or the last one is recent; `force` reads at once.
    void refresh(bool force);
    // Asks for calendar access, then reads the agenda again.
    void request();
    // Shows the events of the day that contains `day`.
    void selectDay(Date day);

signals:
    void accessChanged();
    void eventsChanged();
    void selectedDayChanged();
    void busyChanged();
    void workAgendaChanged();
    void todayCountChanged();
    void todayDateChanged();
    // What the widgets show of the agenda (today's count and date) changed.
    void widgetsStale();

private:
    void apply(Date today, const AgendaReading& reading);
    void updateBusy();

    platform::clock::Clock& m_clock;
    std::function<CalendarContext()> m_currentCalendar;
    std::shared_ptr<CalendarLink> m_calendar;
    AgendaAccess m_access = AgendaAccess::needsConsent;
    std::vector<AgendaEvent> m_events;
    Date m_selectedDay;
    bool m_busy = false;      // an access request, or the first read, is running
    bool m_request = false;   // an access request is running
    bool m_firstRead = false; // the first read is running: the access is not known yet
    bool m_read = false;      // a read has answered
    std::vector<AgendaEvent> m_workAgenda;
    std::optional<int> m_todayCount;
    std::optional<Date> m_todayDate;
    std::optional<std::stop_source> m_task;
    std::optional<Date> m_lastRefresh; // none: the distant past
    std::stop_source m_lifetime;       // stops the access request when the services go
};

} // namespace vesk
