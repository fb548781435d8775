/*
 * Keeps the access, the list and the message for a failed tick-off on the main thread and leaves
 * the store work to RemindersLink. Its callbacks hold a QPointer and test it first, since an
 * answer may arrive after the service is gone. A read has a stop source and a generation number of
 * its own, which lets a forced read replace a running one; the other requests use the lifetime's
 * token. Changes of state go through assignObserved() together with the signal that belongs to
 * them.
 */
#include "app/services/reminders/RemindersService.h"

#include "app/services/reminders/RemindersLink.h"
#include "platform/calendar/ReminderStore.h"
#include "platform/clock/Clock.h"
#include "platform/workspace/Workspace.h"
#include "shared/Observed.h"

#include <QPointer>

#include <algorithm>

namespace vesk {

RemindersService::RemindersService(platform::clock::Clock& clock, platform::executor::Executor& executor,
    platform::calendar::ReminderStore* store, platform::workspace::Workspace* workspace,
    std::function<CalendarContext()> calendar, QObject* parent)
    : QObject(parent),
      m_clock(clock),
      m_workspace(workspace),
      m_link(std::make_shared<RemindersLink>(store, executor, std::move(calendar)))
{
    if (store)
        connect(store, &platform::calendar::ReminderStore::storeChanged, this, [this] { refresh(true); });
}

RemindersService::~RemindersService()
{
    // The read has its own stop source, so stopping the lifetime alone would not reach it.
    if (m_task)
        m_task->request_stop();
    m_lifetime.request_stop();
}

void RemindersService::checkConsent()
{
    // refreshIfNeeded() may be called again while an answer is awaited; one check at a time is
    // enough.
    if (m_checkingConsent)
        return;
    m_checkingConsent = true;
    QPointer<RemindersService> self(this);
    m_link->status(m_lifetime.get_token(), [self](AgendaAccess status) {
        if (!self)
            return;
        self->m_checkingConsent = false;
        // The access may have changed while the check ran, for example through requestAccess();
        // then this answer has nothing left to start.
        if (status != AgendaAccess::ready || self->m_access != AgendaAccess::needsConsent)
            return;
        self->refresh(false);
    });
}

InstrumentReading RemindersService::reading() const
{
    const QString none = QStringLiteral("—");
    switch (m_access) {
    case AgendaAccess::denied:
        return {none, QStringLiteral("Reminders access is off"), std::nullopt, {}};
    case AgendaAccess::ready: {
        // Overdue items take precedence in the detail: 5 items with 2 of them overdue read as "5"
        // and "2 overdue".
        const auto overdue = std::count_if(m_items.begin(), m_items.end(), [](const auto& i) { return i.overdue; });
        QString detail;
        if (overdue > 0)
            detail = QString::number(overdue) + QStringLiteral(" overdue");
        else if (!m_items.empty())
            detail = QStringLiteral("Due today");
        else
            detail = QStringLiteral("All done today");
        return {QString::number(m_items.size()), detail, std::nullopt, {}};
    }
    case AgendaAccess::needsConsent:
    case AgendaAccess::unavailable:
        break;
    }
    return {none, QStringLiteral("Connect Reminders"), std::nullopt, {}};
}

void RemindersService::requestAccess()
{
    if (m_busy)
        return;
    // The desktop asks no question before a program reads its task lists, so there is no prompt
    // to bring the program in front of.
    assignObserved(this, m_busy, true, &RemindersService::busyChanged);
    QPointer<RemindersService> self(this);
    m_link->request(m_lifetime.get_token(), [self](std::optional<bool> granted) {
        if (!self)
            return;
        // Only a failed request sets the access here. A grant or a refusal is left to the read
        // below, which brings the store's own status.
        if (!granted)
            assignObserved(self.data(), self->m_access, AgendaAccess::unavailable, &RemindersService::accessChanged);
        assignObserved(self.data(), self->m_busy, false, &RemindersService::busyChanged);
        // Forced, because a read within the last 30 seconds would otherwise hold this one back.
        self->refresh(true);
    });
}

void RemindersService::refreshIfNeeded()
{
    if (m_access == AgendaAccess::needsConsent) {
        checkConsent();
        return;
    }
    refresh(false);
}

void RemindersService::refresh(bool force)
{
    // The interval counts from the start of the last read, forced or not. After one at 12:00:00,
    // an unforced call at 12:00:29 does nothing and one at 12:00:30 reads, unless the earlier read
    // is still running.
    if (!force && (m_task || (m_lastRefresh && m_clock.wallSince(*m_lastRefresh) < refreshInterval)))
        return;
    if (m_task)
        m_task->request_stop();
    const Date now = m_clock.now();
    m_lastRefresh = now;
    m_task.emplace();
    // A stop request may come too late for an answer already on its way. If read 5 replaces read
    // 4, the answer to 4 finds the generation at 5 and leaves without clearing the task of read 5.
    const std::uint64_t generation = ++m_generation;
    QPointer<RemindersService> self(this);
    m_link->read(now, m_task->get_token(), [self, generation](std::optional<RemindersReading> reading) {
        if (!self || generation != self->m_generation)
            return;
        // Cleared before the test for a failure, because a task left in place would hold back
        // later unforced reads. m_lastRefresh stays, so a failed read counts towards the interval
        // too.
        self->m_task.reset();
        // A store that failed during the read is no answer: what was shown stays.
        if (!reading)
            return;
        assignObserved(self.data(), self->m_access, reading->access, &RemindersService::accessChanged);
        assignObserved(self.data(), self->m_items, std::move(reading->items), &RemindersService::itemsChanged);
    });
}

void RemindersService::complete(const ReminderItem& shownItem)
{
    // The item may be one of those about to be removed.
    const ReminderItem item = shownItem;
    // The removal works on a copy, so m_items changes in a single assignment, with its signal.
    std::vector<ReminderItem> left = m_items;
    std::erase_if(left, [&](const ReminderItem& shown) { return shown.id == item.id; });
    assignObserved(this, m_items, std::move(left), &RemindersService::itemsChanged);
    QPointer<RemindersService> self(this);
    // The title travels with the callback, because the item has left m_items by the time the
    // message may need it.
    m_link->complete(item.id, m_lifetime.get_token(), [self, title = item.title](bool saved) {
        if (!self)
            return;
        if (saved) {
            assignObserved(self.data(), self->m_message, std::nullopt, &RemindersService::messageChanged);
            return;
        }
        assignObserved(self.data(), self->m_message,
            QStringLiteral("Couldn’t mark “") + title + QStringLiteral("” done."), &RemindersService::messageChanged);
        self->refresh(true);
    });
}

std::optional<QString> RemindersService::taskApplication() const
{
    if (!m_workspace)
        return std::nullopt;
    // The array's order is the preference: if only the second and third are installed, the second
    // is returned.
    for (const QString& id : taskApplications) {
        if (m_workspace->applicationURL(id))
            return id;
    }
    return std::nullopt;
}

void RemindersService::openApp()
{
    // An id comes back only when there is a workspace, so m_workspace needs no further test here.
    if (const auto id = taskApplication())
        m_workspace->openApplication(*id, true);
}

} // namespace vesk
