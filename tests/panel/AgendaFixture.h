#pragma once

#include "platform/calendar/SimulatedEventStore.h"
#include "platform/clock/ManualClock.h"
#include "platform/executor/QueuedExecutor.h"
#include "shared/CalendarContext.h"

#include <QTimeZone>

namespace vesk::test {

// Berlin, whose days of the clock changes have 23 and 25 hours.
inline CalendarContext berlin()
{
    return CalendarContext::with(QTimeZone("Europe/Berlin"), QLocale(QLocale::English, QLocale::UnitedStates));
}

inline Date at(int year, int month, int day, int hour, int minute = 0)
{
    return berlin().date(QDate(year, month, day), QTime(hour, minute));
}

inline platform::calendar::StoreEvent storeEvent(const char* id, Date start, Date end)
{
    platform::calendar::StoreEvent event;
    event.eventIdentifier = QString::fromUtf8(id);
    event.title = QString::fromUtf8(id);
    event.startDate = start;
    event.endDate = end;
    return event;
}

struct AgendaFixture {
    platform::clock::ManualClock clock{at(2026, 3, 10, 9)};
    platform::executor::QueuedExecutor executor;
    platform::calendar::SimulatedEventStore store;
};

} // namespace vesk::test
