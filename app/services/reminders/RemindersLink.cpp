/*
 * Reads reminders from the store, shapes them into a sorted list of limited length, and marks
 * single ones done. Each operation comes in two forms: the one with a stop token and a callback
 * hands work to the actor, and that work calls the plain form. The work holds a weak reference to
 * the link, so the link must be owned by a shared_ptr; otherwise weak_from_this() gives an empty
 * one. The store query and the filter in items() both take their bounds from window(), for the
 * same `now` and calendar.
 */
#include "app/services/reminders/RemindersLink.h"

#include <algorithm>
#include <limits>

namespace vesk {

using platform::calendar::DueComponents;
using platform::calendar::heldOwner;
using platform::calendar::StoreError;
using platform::calendar::StoreReminder;

namespace {

// One day as a half-open range: dayStart belongs to it, while end is already the first moment of
// the next day.
struct Window {
    Date dayStart;
    Date end;
};

Window window(Date now, const CalendarContext& calendar)
{
    // The end comes from the next calendar date, not from adding 24 hours, so days of 23 or 25
    // hours at a clock change come out right. startOfDay() also copes with zones that skip
    // midnight.
    const QDate day = calendar.day(now);
    const QDateTime start = day.startOfDay(calendar.timeZone);
    const QDateTime end = day.addDays(1).startOfDay(calendar.timeZone);
    return {start.isValid() ? Date::fromQDateTime(start) : now, end.isValid() ? Date::fromQDateTime(end) : now};
}

} // namespace

RemindersLink::RemindersLink(platform::calendar::ReminderStore* store, platform::executor::Executor& executor,
    std::function<CalendarContext()> calendar)
    : m_store(store), m_actor(executor), m_calendar(std::move(calendar))
{}

void RemindersLink::request(std::stop_token stop, std::function<void(std::optional<bool>)> done)
{
    m_actor.attempt(
        [owner = weak_from_this()] { return heldOwner(owner)->request(); }, std::move(done), std::move(stop));
}

void RemindersLink::read(Date now, std::stop_token stop, std::function<void(std::optional<RemindersReading>)> done)
{
    m_actor.attempt(
        [owner = weak_from_this(), now] { return heldOwner(owner)->read(now); }, std::move(done), std::move(stop));
}

void RemindersLink::complete(const QString& id, std::stop_token stop, std::function<void(bool)> done)
{
    m_actor.attempt(
        [owner = weak_from_this(), id] { heldOwner(owner)->complete(id); }, std::move(done), std::move(stop));
}

void RemindersLink::status(std::stop_token stop, std::function<void(AgendaAccess)> done)
{
    // Unlike the other three, this has an answer of its own for a link that is gone, so it uses
    // run() and not attempt().
    m_actor.run(
        [owner = weak_from_this()] {
            const auto self = owner.lock();
            return self ? self->status() : AgendaAccess::unavailable;
        },
        std::move(done), std::move(stop));
}

bool RemindersLink::request()
{
    if (!m_store)
        throw StoreError("This program reads no reminders.");
    return m_store->requestFullAccess();
}

AgendaAccess RemindersLink::status()
{
    return m_store ? agendaAccess(m_store->authorizationStatus()) : AgendaAccess::unavailable;
}

RemindersReading RemindersLink::read(Date now)
{
    // The access comes first: without a store it is unavailable, so the early return also guards
    // the use of m_store below.
    RemindersReading reading{status(), {}};
    if (reading.access != AgendaAccess::ready)
        return reading;
    const CalendarContext calendar = m_calendar();
    reading.items = items(m_store->incompleteReminders(window(now, calendar).end), now, calendar);
    return reading;
}

void RemindersLink::complete(const QString& id)
{
    if (!m_store)
        throw StoreError("This program reads no reminders.");
    m_store->complete(id);
}

std::optional<Date> RemindersLink::dueDate(const DueComponents& due, const CalendarContext& calendar)
{
    // The order decides: an invalid day gives nothing even if an instant is set, an instant wins
    // over day and time, and a day without a time becomes the start of that day in the calendar's
    // zone.
    if (!due.day.isValid())
        return std::nullopt;
    if (due.instant)
        return due.instant;
    const QDateTime moment =
        due.time ? QDateTime(due.day, *due.time, calendar.timeZone) : due.day.startOfDay(calendar.timeZone);
    if (!moment.isValid())
        return std::nullopt;
    return Date::fromQDateTime(moment);
}

std::vector<ReminderItem> RemindersLink::items(
    const std::vector<StoreReminder>& found, Date now, const CalendarContext& calendar)
{
    const Window bounds = window(now, calendar);
    std::vector<ReminderItem> items;
    items.reserve(found.size());
    for (const StoreReminder& reminder : found) {
        // complete() names a reminder by its identifier, so one without it could not be ticked
        // off.
        if (reminder.identifier.isEmpty())
            continue;
        ReminderItem item;
        item.id = reminder.identifier;
        item.due = reminder.due ? dueDate(*reminder.due, calendar) : std::nullopt;
        // The store's own reading of a floating time may fall on the other side of the window's end.
        if (item.due && !(*item.due < bounds.end))
            continue;
        item.title = reminder.title && !reminder.title->isEmpty() ? *reminder.title : QStringLiteral("Untitled");
        // An undated item is compared as `now` and so does not count as overdue. For a read on 5
        // May, a due at 23:59 on 4 May is overdue and one at 00:00 on 5 May is not.
        item.overdue = item.due.value_or(now) < bounds.dayStart;
        item.list = reminder.listTitle.value_or(QString());
        items.push_back(std::move(item));
    }
    const auto key = [](const ReminderItem& item) {
        // Infinity puts undated items behind the dated ones; their keys are equal, so the stable
        // sort keeps them in the store's order.
        return item.due ? item.due->secondsSinceReference : std::numeric_limits<double>::infinity();
    };
    std::stable_sort(
        items.begin(), items.end(), [&](const ReminderItem& a, const ReminderItem& b) { return key(a) < key(b); });
    // Cut after the sort, so the latest or undated items fall away: of 45, the last 5.
    if (items.size() > limit)
        items.resize(limit);
    return items;
}

} // namespace vesk
