/*
 * Keeps the agenda the surfaces show: the access, the selected day's events, and today's events
 * with their count and date. `refreshAgenda()` starts a read that can be stopped, and
 * `applyAgenda()` stores the answer and signals the changes. `requestAgenda()` and `selectDay()`
 * both end in a forced refresh, which skips the throttle. The busy state is derived from two
 * flags, a pending access request and an unforced first read, so later routine reads do not show
 * as busy.
 */
#include "app/panel/CalendarLink.h"
#include "app/panel/PanelLog.h"
#include "app/panel/PanelServices.h"
#include "platform/clock/Clock.h"
#include "shared/Observed.h"

#include <QLoggingCategory>
#include <QPointer>

namespace vesk {

namespace {

Date startOfDay(const CalendarContext& calendar, Date date)
{
    return calendar.startOfDay(calendar.day(date));
}
} // namespace

// Members are initialised in the order the class declares them. `m_currentCalendar` must copy
// `agenda.calendar` before `m_calendar` moves it away, and `m_selectedDay` needs both the calendar
// and the clock.
PanelServices::PanelServices(
    Agenda agenda, std::optional<SpectrumPlatform> spectrum, std::optional<MusicPlatform> music, QObject* parent)
    : QObject(parent),
      m_clock(agenda.clock),
      m_executor(agenda.executor),
      m_currentCalendar(agenda.calendar),
      m_calendar(std::make_shared<CalendarLink>(agenda.store, agenda.executor, std::move(agenda.calendar))),
      m_selectedDay(startOfDay(m_currentCalendar(), m_clock.now()))
{
    makeSpectrum(spectrum, agenda.executor);
    startMusic(std::move(music), agenda.executor);
}

// Asks a running read and a pending access request to stop. An answer that still arrives
// afterwards finds its QPointer null and returns.
PanelServices::~PanelServices()
{
    if (m_agendaTask)
        m_agendaTask->request_stop();
    m_lifetime.request_stop();
}

std::optional<InstrumentReading> PanelServices::calendarReading() const
{
    // No count means today's events are not known, which differs from a count of 0: that gives "0
    // events", and 1 gives "1 event".
    if (!m_todayCount)
        return std::nullopt;
    const int count = *m_todayCount;
    const QString value = count == 1 ? QStringLiteral("1 event") : QString::number(count) + QStringLiteral(" events");
    return InstrumentReading{value, QStringLiteral("Today"), std::nullopt, {}};
}

void PanelServices::refreshAgenda(bool force)
{
    // An unforced refresh is dropped while a read is running or when the last one started less
    // than `agendaInterval` ago. The time is noted at the start, so a failed read also delays the
    // next unforced try.
    if (!force && (m_agendaTask || (m_lastAgendaRefresh && m_clock.wallSince(*m_lastAgendaRefresh) < agendaInterval)))
        return;
    if (m_agendaTask)
        m_agendaTask->request_stop();
    const Date now = m_clock.now();
    m_lastAgendaRefresh = now;
    const Date today = startOfDay(m_currentCalendar(), now);
    // A stop request cannot be taken back, so each read gets a fresh source.
    m_agendaTask.emplace();
    // Until the store first answers the access is not known: the tile waits rather than asks.
    if (!m_agendaRead && !force) {
        m_agendaFirstRead = true;
        updateAgendaBusy();
    }
    QPointer<PanelServices> self(this);
    // `today` is captured so that the answer is filed under the day it was asked for, even if
    // midnight passes during the read.
    m_calendar->read(
        m_selectedDay, today, m_agendaTask->get_token(), [self, today](std::optional<AgendaReading> reading) {
            if (!self)
                return;
            if (!reading) {
                // The store failed during the read: the agenda shown stays until a later read succeeds.
                qCWarning(lcPanel) << "The calendar store did not answer; the agenda stays as it was.";
                self->m_agendaTask.reset();
                self->m_agendaFirstRead = false;
                self->updateAgendaBusy();
                return;
            }
            self->applyAgenda(today, *reading);
        });
}

void PanelServices::applyAgenda(Date today, const AgendaReading& reading)
{
    // The old reading and date are kept for the comparison at the end, so `widgetsStale` is
    // emitted at most once. Renaming one of 3 events changes neither value and leaves the widgets
    // alone.
    const auto notedReading = calendarReading();
    const auto notedDate = m_todayDate;
    assignObserved(this, m_agendaAccess, reading.access, &PanelServices::agendaAccessChanged);
    assignObserved(this, m_events, reading.day, &PanelServices::eventsChanged);
    assignObserved(
        this, m_workAgenda, reading.today.value_or(std::vector<AgendaEvent>()), &PanelServices::workAgendaChanged);
    // Without a list for today the count stays empty, although `m_workAgenda` becomes an empty
    // list.
    const std::optional<int> count = reading.today ? std::optional<int>(int(reading.today->size())) : std::nullopt;
    assignObserved(this, m_todayCount, count, &PanelServices::todayCountChanged);
    const std::optional<Date> date = reading.today ? std::optional<Date>(today) : std::nullopt;
    assignObserved(this, m_todayDate, date, &PanelServices::todayDateChanged);
    m_agendaTask.reset();
    m_agendaRead = true;
    m_agendaFirstRead = false;
    updateAgendaBusy();
    if (calendarReading() != notedReading || m_todayDate != notedDate)
        emit widgetsStale();
}

void PanelServices::requestAgenda()
{
    // Busy covers the unforced first read too, so a request made during that read is dropped, not
    // queued.
    if (m_agendaBusy)
        return;
    // Linux asks no question before a program reads the calendar, so there is no prompt to bring
    // the program in front of.
    m_agendaRequest = true;
    updateAgendaBusy();
    QPointer<PanelServices> self(this);
    m_calendar->request(m_lifetime.get_token(), [self](std::optional<bool> granted) {
        if (!self)
            return;
        // Only a missing answer is handled here. For yes and no alike, the forced refresh below
        // reads the access anew.
        if (!granted)
            assignObserved(
                self.data(), self->m_agendaAccess, AgendaAccess::unavailable, &PanelServices::agendaAccessChanged);
        self->m_agendaRequest = false;
        self->updateAgendaBusy();
        self->refreshAgenda(true);
    });
}

void PanelServices::updateAgendaBusy()
{
    assignObserved(this, m_agendaBusy, m_agendaRequest || m_agendaFirstRead, &PanelServices::agendaBusyChanged);
}

void PanelServices::selectDay(Date day)
{
    // The events are emptied at once so that the old day's list does not stand under the new day
    // while the read runs.
    assignObserved(this, m_selectedDay, startOfDay(m_currentCalendar(), day), &PanelServices::selectedDayChanged);
    assignObserved(this, m_events, std::vector<AgendaEvent>(), &PanelServices::eventsChanged);
    refreshAgenda(true);
}

void PanelServices::openPrivacy(const QString& anchor)
{
    Q_UNUSED(anchor)
}

} // namespace vesk
