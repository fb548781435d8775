#pragma once

#include "platform/clock/Clock.h"
#include "shared/CalendarContext.h"

#include <QObject>

#include <functional>

namespace platform::clock {

// Tells when the calendar day turns in the user's calendar: at each local midnight (days of 23 or
// 25 hours included), and whenever the wall clock is set or the time zone changes, since either
// may move the day. Main thread only.
class DayChange final : public QObject {
    Q_OBJECT

public:
    // `calendar` is read again for every wait, so a new time zone counts from the next one.
    DayChange(Clock& clock, std::function<vesk::CalendarContext()> calendar, QObject* parent = nullptr);
    ~DayChange() override;

signals:
    void dayChanged();

private:
    void arm();
    void fire();

    Clock& m_clock;
    std::function<vesk::CalendarContext()> m_calendar;
    QDate m_day; // the day the wait ends
    Handle m_wait;
};

} // namespace platform::clock
