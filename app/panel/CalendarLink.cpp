/*
 * Reads the user's calendar and turns store events into agenda records for a chosen day and for
 * today. The overloads with a callback queue their work on the actor, which then runs the overload
 * of the same name without one. A read checks access first, then fetches, sorts and converts each
 * day, looking for a meeting link along the way.
 */
#include "app/panel/CalendarLink.h"

#include <algorithm>

namespace vesk {

using platform::calendar::EventStatus;
using platform::calendar::ParticipantStatus;
using platform::calendar::StoreError;
using platform::calendar::StoreEvent;

namespace {

// An event without an attendee list counts as attended, and another person's refusal changes
// nothing.
bool participates(const StoreEvent& event)
{
    if (event.status == EventStatus::cancelled)
        return false;
    if (!event.attendees)
        return true;
    return std::none_of(event.attendees->begin(), event.attendees->end(),
        [](const auto& attendee) { return attendee.isCurrentUser && attendee.status == ParticipantStatus::declined; });
}

} // namespace

CalendarLink::CalendarLink(platform::calendar::EventStore* store, platform::executor::Executor& executor,
    std::function<CalendarContext()> calendar)
    : m_store(store), m_actor(executor), m_calendar(std::move(calendar))
{}

void CalendarLink::request(std::stop_token stop, std::function<void(std::optional<bool>)> done)
{
    // The queued work holds a weak pointer, so waiting in the queue does not keep this object
    // alive. The object has to be owned by a shared_ptr, or that pointer is empty from the start.
    m_actor.attempt([owner = weak_from_this()] { return platform::calendar::heldOwner(owner)->request(); },
        std::move(done), std::move(stop));
}

void CalendarLink::read(
    Date day, Date today, std::stop_token stop, std::function<void(std::optional<AgendaReading>)> done)
{
    m_actor.attempt(
        [owner = weak_from_this(), day, today] { return platform::calendar::heldOwner(owner)->read(day, today); },
        std::move(done), std::move(stop));
}

bool CalendarLink::request()
{
    // Throwing keeps a missing store apart from a refusal, which returns false.
    if (!m_store)
        throw StoreError("This program reads no calendar.");
    return m_store->requestFullAccess();
}

AgendaReading CalendarLink::read(Date day, Date today)
{
    AgendaReading reading;
    reading.access = m_store ? agendaAccess(m_store->authorizationStatus()) : AgendaAccess::unavailable;
    if (reading.access != AgendaAccess::ready)
        return reading;
    reading.day = records(day);
    // When both moments fall on one calendar day, the records are copied and the store is not
    // queried again.
    const CalendarContext calendar = m_calendar();
    if (calendar.day(day) == calendar.day(today))
        reading.today = reading.day;
    else
        reading.today = records(today);
    return reading;
}

std::vector<StoreEvent> CalendarLink::events(Date day)
{
    const CalendarContext calendar = m_calendar();
    const QDate date = calendar.day(day);
    // Both ends are day starts in the calendar's zone, so a day of 23 or 25 hours is covered
    // exactly.
    const QDateTime start = date.startOfDay(calendar.timeZone);
    const QDateTime end = date.addDays(1).startOfDay(calendar.timeZone);
    if (!m_store || !start.isValid() || !end.isValid())
        return {};
    return m_store->events(Date::fromQDateTime(start), Date::fromQDateTime(end));
}

std::vector<AgendaEvent> CalendarLink::records(Date day)
{
    auto found = events(day);
    // All-day events come first, then the timed ones by start. Ties keep the store's order, which
    // matters because the position becomes part of the id.
    std::stable_sort(found.begin(), found.end(), [](const StoreEvent& a, const StoreEvent& b) {
        if (a.isAllDay != b.isAllDay)
            return a.isAllDay;
        return a.startDate < b.startDate;
    });
    std::vector<AgendaEvent> records;
    records.reserve(found.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        const StoreEvent& event = found[i];
        AgendaEvent record;
        record.participates = participates(event);
        // The position keeps ids distinct when the store repeats an identifier or has none: a
        // first event without one gets "0-". The id can change when the day's list does.
        record.id = QString::number(i) + QLatin1Char('-') + event.eventIdentifier.value_or(QString());
        record.title = event.title.value_or(QStringLiteral("Untitled event"));
        record.start = event.startDate;
        record.end = event.endDate;
        record.isAllDay = event.isAllDay;
        if (record.participates && !event.isAllDay)
            record.meetingURL = conferencingURL(event);
        records.push_back(std::move(record));
    }
    return records;
}

std::optional<QString> CalendarLink::conferencingURL(const StoreEvent& event) const
{
    // The event's own URL is tried first, then links in the location, then in the notes. A URL
    // that is no meeting link does not end the search.
    if (event.url) {
        if (auto link = AgendaEvent::meetingLink(*event.url))
            return link;
    }
    for (const auto* text : {&event.location, &event.notes}) {
        if (!*text)
            continue;
        for (const QString& link : m_linkDetector.links(**text)) {
            if (auto accepted = AgendaEvent::meetingLink(link))
                return accepted;
        }
    }
    return std::nullopt;
}

} // namespace vesk
