/*
 * Keeps the calendar state the panel shows: access, the selected day's events and today's agenda.
 * refresh starts an asynchronous read through CalendarLink, and apply stores the answer and
 * announces what changed; request asks for access and then forces a read. Busy covers an access
 * request and the first read, not later refreshes.
 */
#include "app/panel/PanelAgendaServices.h"

#include "app/panel/CalendarLink.h"
#include "app/panel/PanelLog.h"
#include "platform/clock/Clock.h"
#include "shared/Observed.h"

#include <QPointer>

namespace vesk {

namespace {
// Brings a moment to the start of its day in the given calendar, so that days can be compared as
// plain dates.
Date startOfDay(const CalendarContext& calendar, Date date)
{
    return calendar.startOfDay(calendar.day(date));
}
} // namespace

// The calendar function is copied into m_currentCalendar and moved into the link, so the class
// must declare m_currentCalendar before m_calendar; m_selectedDay needs both it and the clock.
PanelAgendaServices::PanelAgendaServices(Platform platform, QObject* parent)
    : QObject(parent),
      m_clock(platform.clock),
      m_currentCalendar(platform.calendar),
      m_calendar(std::make_shared<CalendarLink>(platform.store, platform.executor, std::move(platform.calendar))),
      m_selectedDay(startOfDay(m_currentCalendar(), m_clock.now()))
{}

PanelAgendaServices::~PanelAgendaServices()
{
    // Stops the read under way and any access request; their callbacks also check a guarded
    // pointer in case they still arrive.
    if (m_task)
        m_task->request_stop();
    m_lifetime.request_stop();
}

std::optional<InstrumentReading> PanelAgendaServices::calendarReading() const
{
    // No count means today has not been read, which differs from a count of 0, shown as "0
    // events".
    if (!m_todayCount)
        return std::nullopt;
    const int count = *m_todayCount;
    const QString value = count == 1 ? QStringLiteral("1 event") : QString::number(count) + QStringLiteral(" events");
    return InstrumentReading{value, QStringLiteral("Today"), std::nullopt, {}};
}

void PanelAgendaServices::refresh(bool force)
{
    // An unforced call is dropped while a read runs or the last one started less than `interval`
    // ago; a forced call replaces the running read.
    if (!force && (m_task || (m_lastRefresh && m_clock.wallSince(*m_lastRefresh) < interval)))
        return;
    if (m_task)
        m_task->request_stop();
    const Date now = m_clock.now();
    // Noted at the start, so a failed read also waits out the interval before an unforced retry.
    m_lastRefresh = now;
    const Date today = startOfDay(m_currentCalendar(), now);
    // A stop source cannot be reset once stopped, so each read gets a new one.
    m_task.emplace();
    // Until the store first answers the access is not known: the tile waits rather than asks.
    if (!m_read && !force) {
        m_firstRead = true;
        updateBusy();
    }
    QPointer<PanelAgendaServices> self(this);
    // `today` travels with the read, so an answer arriving after midnight is still filed under the
    // day it was asked for.
    m_calendar->read(m_selectedDay, today, m_task->get_token(), [self, today](std::optional<AgendaReading> reading) {
        if (!self)
            return;
        if (!reading) {
            // The store failed during the read: the agenda shown stays until a later read succeeds.
            qCWarning(lcPanel) << "The calendar store did not answer; the agenda stays as it was.";
            self->m_task.reset();
            self->m_firstRead = false;
            self->updateBusy();
            return;
        }
        self->apply(today, *reading);
    });
}

void PanelAgendaServices::apply(Date today, const AgendaReading& reading)
{
    // The old values are noted before the assignments, so that widgetsStale fires at most once,
    // and only if the count or the date differs.
    const auto notedReading = calendarReading();
    const auto notedDate = m_todayDate;
    assignObserved(this, m_access, reading.access, &PanelAgendaServices::accessChanged);
    assignObserved(this, m_events, reading.day, &PanelAgendaServices::eventsChanged);
    assignObserved(this, m_workAgenda, reading.today.value_or(std::vector<AgendaEvent>()),
        &PanelAgendaServices::workAgendaChanged);
    const std::optional<int> count = reading.today ? std::optional<int>(int(reading.today->size())) : std::nullopt;
    assignObserved(this, m_todayCount, count, &PanelAgendaServices::todayCountChanged);
    const std::optional<Date> date = reading.today ? std::optional<Date>(today) : std::nullopt;
    assignObserved(this, m_todayDate, date, &PanelAgendaServices::todayDateChanged);
    m_task.reset();
    m_read = true;
    m_firstRead = false;
    updateBusy();
    if (calendarReading() != notedReading || m_todayDate != notedDate)
        emit widgetsStale();
}

void PanelAgendaServices::request()
{
    if (m_busy)
        return;
    // Linux asks no question before a program reads the calendar, so there is no prompt to bring
    // the program in front of.
    m_request = true;
    updateBusy();
    QPointer<PanelAgendaServices> self(this);
    // Uses the lifetime token rather than the read's, so a refresh does not cancel the question.
    m_calendar->request(m_lifetime.get_token(), [self](std::optional<bool> granted) {
        if (!self)
            return;
        // Only a missing answer sets the access here; a yes or no shows through the forced read
        // below.
        if (!granted)
            assignObserved(self.data(), self->m_access, AgendaAccess::unavailable, &PanelAgendaServices::accessChanged);
        self->m_request = false;
        self->updateBusy();
        self->refresh(true);
    });
}

void PanelAgendaServices::updateBusy()
{
    assignObserved(this, m_busy, m_request || m_firstRead, &PanelAgendaServices::busyChanged);
}

void PanelAgendaServices::selectDay(Date day)
{
    assignObserved(this, m_selectedDay, startOfDay(m_currentCalendar(), day), &PanelAgendaServices::selectedDayChanged);
    // Emptied at once, so the previous day's events do not stand under the new day while the read
    // runs.
    assignObserved(this, m_events, std::vector<AgendaEvent>(), &PanelAgendaServices::eventsChanged);
    refresh(true);
}

} // namespace vesk
