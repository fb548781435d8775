/*
 * Checks how stored reminders become the day's items, first through RemindersLink, which filters,
 * sorts and cuts what the store returns, then through RemindersService, which decides when to read
 * and what to show meanwhile. The service tests share a scripted store, a hand-moved clock that
 * starts at 15:00 on 10 March 2026 in Berlin, and a queued executor. Work asked of the service
 * lands when the executor is drained, so a check before the drain sees the immediate effect and
 * one after it sees the settled state. The store's counters show how often it was really asked.
 */
#include "app/services/reminders/RemindersLink.h"
#include "app/services/reminders/RemindersService.h"
#include "platform/calendar/SimulatedReminderStore.h"
#include "platform/clock/ManualClock.h"
#include "platform/executor/QueuedExecutor.h"
#include "platform/workspace/SimulatedWorkspace.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace vesk {
namespace {

using platform::calendar::AuthorizationStatus;
using platform::calendar::DueComponents;
using platform::calendar::SimulatedReminderStore;
using platform::calendar::StoreReminder;

// Handed as a function to the link and the service, so that day limits and texts don't depend on
// the zone and language of the machine running the tests.
CalendarContext berlin()
{
    return CalendarContext::with(QTimeZone("Europe/Berlin"), QLocale(QLocale::English, QLocale::UnitedStates));
}

Date at(int day, int hour, int minute = 0)
{
    return berlin().date(QDate(2026, 3, day), QTime(hour, minute));
}

// A day without a time, which is read as the day's first moment: onDay(7) becomes at(7, 0).
DueComponents onDay(int day)
{
    return {QDate(2026, 3, day), std::nullopt, std::nullopt};
}

// A date and time without a fixed moment, so its place in time comes from the context's zone:
// floating(9, 23) becomes 23:00 in Berlin, at(9, 23).
DueComponents floating(int day, int hour, int minute = 0)
{
    return {QDate(2026, 3, day), QTime(hour, minute), std::nullopt};
}

// An absent title falls back to the identifier, while an empty one is a value and stays empty; the
// "empty title" case depends on that difference.
StoreReminder reminder(const QString& id, std::optional<DueComponents> due = std::nullopt,
    std::optional<QString> title = std::nullopt, std::optional<QString> list = QStringLiteral("Chores"))
{
    return StoreReminder{id, title ? title : id, due, list};
}

// Matches what reminder() makes by default: the identifier as title, in the same list.
ReminderItem item(const QString& id, std::optional<Date> due, bool overdue = false)
{
    return ReminderItem{id, id, due, overdue, QStringLiteral("Chores")};
}

std::vector<QString> ids(const std::vector<ReminderItem>& items)
{
    std::vector<QString> out;
    for (const auto& i : items)
        out.push_back(i.id);
    return out;
}

TEST(RemindersRead, EachReminderBecomesOneItemAsReadAtThreeInTheAfternoon)
{
    // Mid-afternoon separates "past" from "overdue": 09:00 today is already over but not overdue,
    // since that begins with the days before today.
    const Date now = at(10, 15);
    struct Case {
        const char* name;
        StoreReminder found;
        // Without a value, the reminder must be left out altogether.
        std::optional<ReminderItem> expected;
    };
    // The day's end is exclusive: 23:59 today is kept and 00:00 tomorrow is not. A fixed moment
    // wins over the written time, so 08:00 with the moment at(10, 9) is due at 09:00. An invalid
    // day counts as undated, not as a reason to drop the reminder, but an empty identifier does
    // drop it.
    const Case cases[] = {
        {"due yesterday 23:00", reminder("a", floating(9, 23)), item("a", at(9, 23), true)},
        {"due three days ago, a day alone", reminder("a", onDay(7)), item("a", at(7, 0), true)},
        {"due today, a day alone", reminder("a", onDay(10)), item("a", at(10, 0))},
        {"due today 09:00", reminder("a", floating(10, 9)), item("a", at(10, 9))},
        {"due today 23:59", reminder("a", floating(10, 23, 59)), item("a", at(10, 23, 59))},
        {"a moment in another zone", reminder("a", DueComponents{QDate(2026, 3, 10), QTime(8, 0), at(10, 9)}),
            item("a", at(10, 9))},
        {"due on the store's own reading of tomorrow", reminder("a", floating(11, 0)), std::nullopt},
        {"undated", reminder("a"), item("a", std::nullopt)},
        {"a day that forms no date", reminder("a", DueComponents{QDate(), std::nullopt, std::nullopt}),
            item("a", std::nullopt)},
        {"empty title", reminder("a", onDay(10), QString()),
            ReminderItem{"a", QStringLiteral("Untitled"), at(10, 0), false, QStringLiteral("Chores")}},
        {"no list", StoreReminder{"a", QStringLiteral("a"), onDay(10), std::nullopt},
            ReminderItem{"a", QStringLiteral("a"), at(10, 0), false, QString()}},
        {"empty identifier", reminder(QString(), onDay(10), QStringLiteral("Lost")), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto items = RemindersLink::items({c.found}, now, berlin());
        if (!c.expected) {
            EXPECT_TRUE(items.empty());
            continue;
        }
        // Stops here on a wrong count, because front() on an empty vector is undefined.
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items.front(), *c.expected);
    }
}

TEST(RemindersRead, ItemsSortByDueInTheStoresOrderForTiesWithUndatedLastAndKeepTheEarliestForty)
{
    // The two reminders at 09:00 stand apart in the store with an earlier one between them, so the
    // sort has to keep the store's order for equal times.
    const Date now = at(10, 15);
    const std::vector<StoreReminder> found{reminder("undated"), reminder("late", floating(10, 18)),
        reminder("tie-1", floating(10, 9)), reminder("early", floating(8, 7)), reminder("tie-2", floating(10, 9))};
    EXPECT_EQ(ids(RemindersLink::items(found, now, berlin())),
        (std::vector<QString>{"early", "tie-1", "tie-2", "late", "undated"}));

    // Reminder i is due at 10:00 plus 40 - i minutes, so the store holds them latest first: "40"
    // at 10:00, "0" at 10:40. Sorting before the cut drops "0" and ends with "1" at 10:39; cutting
    // first would lose "40", the earliest.
    std::vector<StoreReminder> many;
    for (int i = 0; i < 41; ++i)
        many.push_back(reminder(QString::number(i), floating(10, 0, 40 - i)));
    const auto kept = RemindersLink::items(many, now, berlin());
    ASSERT_EQ(kept.size(), RemindersLink::limit);
    EXPECT_EQ(kept.front().id, QStringLiteral("40"));
    EXPECT_EQ(kept.back().id, QStringLiteral("1"));
}

TEST(RemindersRead, TheStoreIsAskedUpToTheEndOfTheDayAndOnlyWithFullAccess)
{
    // Write-only access counts as denied, since items can't be shown without reading. An unknown
    // status is kept apart from a refusal.
    const std::pair<AuthorizationStatus, AgendaAccess> statuses[] = {
        {AuthorizationStatus::notDetermined, AgendaAccess::needsConsent},
        {AuthorizationStatus::restricted, AgendaAccess::denied},
        {AuthorizationStatus::denied, AgendaAccess::denied},
        {AuthorizationStatus::writeOnly, AgendaAccess::denied},
        {AuthorizationStatus::unknown, AgendaAccess::unavailable},
        {AuthorizationStatus::fullAccess, AgendaAccess::ready},
    };
    for (const auto& [status, access] : statuses) {
        SCOPED_TRACE(int(status));
        // A new store for each status, so that queriedEnds holds the queries of this round alone.
        SimulatedReminderStore store;
        store.status = status;
        store.reminders = {{reminder("a", onDay(10)), false}};
        platform::executor::QueuedExecutor executor;
        auto link = std::make_shared<RemindersLink>(&store, executor, berlin);
        // The link answers within the call; the executor is not drained in this test.
        const RemindersReading reading = link->read(at(10, 15));
        EXPECT_EQ(reading.access, access);
        EXPECT_EQ(reading.items.size(), access == AgendaAccess::ready ? 1u : 0u);
        // The query ends at the start of the next day, not at the present 15:00, so that later
        // reminders of today are found. Without full access the store isn't queried at all.
        EXPECT_EQ(
            store.queriedEnds, access == AgendaAccess::ready ? std::vector<Date>{at(11, 0)} : std::vector<Date>{});
    }
}

// The store holds "a", due on the 10th, before "b", overdue since 23:00 on the 9th. A settled read
// therefore gives "b", "a", the reverse of the store's order. The store grants full access unless
// a test sets another status.
class Reminders : public testing::Test {
protected:
    Reminders() { store.reminders = {{reminder("a", onDay(10)), false}, {reminder("b", floating(9, 23)), false}}; }

    // Drains what construction may have queued, so that a test's counts begin with its own calls.
    // Making a service reads nothing yet.
    std::unique_ptr<RemindersService> make()
    {
        auto made = std::make_unique<RemindersService>(clock, executor, &store, &workspace, berlin);
        executor.drain();
        return made;
    }

    // A read at once, settled.
    void read(RemindersService& service)
    {
        // Forced, so it passes the thirty-second limit even when the clock hasn't moved.
        service.refresh(true);
        executor.drain();
    }

    // The service works on these objects; as a local of the test body it is destroyed before them.
    SimulatedReminderStore store;
    platform::clock::ManualClock clock{at(10, 15)};
    platform::executor::QueuedExecutor executor;
    platform::workspace::SimulatedWorkspace workspace;
};

TEST_F(Reminders, UnforcedRefreshesReadOnceEveryThirtySecondsFromTheStartOfTheLast)
{
    auto service = make();
    EXPECT_EQ(service->access(), AgendaAccess::needsConsent) << "nothing is asked before the first refresh";
    service->refreshIfNeeded();
    service->refreshIfNeeded();
    executor.drain();
    EXPECT_EQ(store.queries, 1) << "never while one is in flight";
    EXPECT_EQ(service->access(), AgendaAccess::ready);
    EXPECT_EQ(ids(service->items()), (std::vector<QString>{"b", "a"}));

    // Thirty seconds is inclusive: at 29 the refresh is refused, at 30 it reads.
    clock.advance(29);
    service->refreshIfNeeded();
    executor.drain();
    EXPECT_EQ(store.queries, 1);
    clock.advance(1);
    service->refreshIfNeeded();
    executor.drain();
    EXPECT_EQ(store.queries, 2);

    // A clock set back counts as elapsed.
    clock.setWall(at(10, 14));
    // The last read began at 15:00:30 and the clock now says 14:00, so the elapsed time is
    // negative; a bare comparison with thirty would hold refreshes back for more than an hour.
    service->refreshIfNeeded();
    executor.drain();
    EXPECT_EQ(store.queries, 3);
}

TEST_F(Reminders, AForcedRefreshDuringASlowReadLandsAloneAndAStoreChangeReadsAtOnce)
{
    auto service = make();
    read(*service);
    // Made after the first settled read, so that its change isn't counted.
    QSignalSpy changed(service.get(), &RemindersService::itemsChanged);
    // A second forced refresh comes while the first read is under way, and the list changes meanwhile.
    bool nested = false;
    // Runs inside the store's query. The exchange lets the first run alone start another refresh;
    // otherwise each read would start the next without end.
    store.duringRead = [&] {
        if (!std::exchange(nested, true)) {
            store.reminders.push_back({reminder("c", floating(10, 9)), false});
            service->refresh(true);
        }
    };
    store.reminders.push_back({reminder("stale", floating(10, 8)), false});
    service->refresh(true);
    executor.drain();
    // One query from the first read, one from the forced refresh and one from the refresh nested
    // in it.
    EXPECT_EQ(store.queries, 3);
    EXPECT_EQ(ids(service->items()), (std::vector<QString>{"b", "a", "stale", "c"}));
    EXPECT_EQ(changed.count(), 1) << "the superseded read's answer was dropped";

    // The hook refers to locals of this test, while the store belongs to the fixture and outlives
    // them.
    store.duringRead = nullptr;
    store.reminders.clear();
    // The clock hasn't moved since the last read, so the change notice isn't held to the
    // thirty-second limit.
    store.notifyChanged();
    executor.drain();
    EXPECT_EQ(store.queries, 4);
    EXPECT_TRUE(service->items().empty());
}

TEST_F(Reminders, AFailedReadKeepsTheAccessAndTheItemsShown)
{
    auto service = make();
    read(*service);
    // A copy, to compare with after the failed read.
    const auto shown = service->items();
    QSignalSpy access(service.get(), &RemindersService::accessChanged);
    QSignalSpy items(service.get(), &RemindersService::itemsChanged);
    store.queryFailure = QStringLiteral("the factory went away");
    read(*service);
    EXPECT_EQ(service->access(), AgendaAccess::ready);
    EXPECT_EQ(service->items(), shown);
    EXPECT_EQ(service->reading().detail, QStringLiteral("1 overdue"));
    // Neither count can be negative, so a sum of zero means that neither signal was sent.
    EXPECT_EQ(access.count() + items.count(), 0);

    // The failed read is done: the next unforced one is throttled again, not blocked for good.
    store.queryFailure.reset();
    // Emptied so that a read that really happens can be told from the kept items.
    store.reminders.clear();
    clock.advance(30);
    service->refreshIfNeeded();
    executor.drain();
    EXPECT_TRUE(service->items().empty());
}

TEST_F(Reminders, BeforeConsentNothingIsReadUntilTheStoreSaysAccessIsFull)
{
    store.status = AuthorizationStatus::notDetermined;
    auto service = make();
    EXPECT_EQ(service->access(), AgendaAccess::needsConsent);
    service->refreshIfNeeded();
    executor.drain();
    EXPECT_EQ(store.queries, 0);

    // Granted elsewhere, in the desktop's own settings.
    store.status = AuthorizationStatus::fullAccess;
    // The clock stands still, so the refresh that found no consent did not start the thirty-second
    // wait.
    service->refreshIfNeeded();
    executor.drain();
    EXPECT_EQ(store.queries, 1);
    EXPECT_EQ(service->access(), AgendaAccess::ready);
    EXPECT_EQ(service->items().size(), 2u);
}

TEST_F(Reminders, AnAccessRequestIsAskedOnceWhileBusyAndSettlesTheAccessByARead)
{
    store.status = AuthorizationStatus::notDetermined;
    auto service = make();
    service->requestAccess();
    // Busy from the call itself, before the executor has run; that is what makes the second
    // request a no-op.
    EXPECT_TRUE(service->busy());
    service->requestAccess();
    executor.drain();
    EXPECT_EQ(store.requests, 1);
    EXPECT_FALSE(service->busy());
    EXPECT_EQ(service->access(), AgendaAccess::ready);
    EXPECT_EQ(service->items().size(), 2u);

    // A request that cannot be asked leaves the access unavailable until the read that follows.
    store.status = AuthorizationStatus::denied;
    store.requestFailure = QStringLiteral("no registry");
    QSignalSpy access(service.get(), &RemindersService::accessChanged);
    service->requestAccess();
    executor.drain();
    // First from ready to unavailable when the request fails, then to denied when the read finds
    // the store's status.
    ASSERT_EQ(access.count(), 2);
    EXPECT_EQ(service->access(), AgendaAccess::denied);
    EXPECT_TRUE(service->items().empty());
    EXPECT_FALSE(service->message()) << "no text for a failed request";
}

TEST_F(Reminders, ATickOffRemovesTheRowAtOnceAndAFailureBringsItBackWithAMessageUntilASuccess)
{
    auto service = make();
    read(*service);
    // A copy of "a", the later of the two, since its row leaves the list during the call.
    const ReminderItem milk = service->items().back();
    store.saveFailure = QStringLiteral("read-only list");
    service->complete(milk);
    // Checked before the drain: the row goes without waiting for the save.
    EXPECT_EQ(ids(service->items()), (std::vector<QString>{"b"}));
    executor.drain();
    EXPECT_EQ(service->message(), QStringLiteral("Couldn’t mark “a” done."));
    EXPECT_EQ(ids(service->items()), (std::vector<QString>{"b", "a"}));

    // Reads and changes keep the message.
    store.notifyChanged();
    executor.drain();
    EXPECT_TRUE(service->message());

    store.saveFailure.reset();
    // Kept for comparison, as the change notice above has already caused reads.
    const int queries = store.queries;
    service->complete(service->items().front());
    executor.drain();
    EXPECT_FALSE(service->message());
    // The failed attempt on "a" is recorded too, so the list shows attempts, not successes.
    EXPECT_EQ(store.completions, (std::vector<QString>{"a", "b"}));
    EXPECT_EQ(store.queries, queries) << "a saved tick-off waits for the store's change notice";
    EXPECT_EQ(ids(service->items()), (std::vector<QString>{"a"}));
}

TEST_F(Reminders, TheReadingCountsTheItemsAndTheOverdueOnes)
{
    struct Case {
        AuthorizationStatus status;
        std::vector<bool> overdue;
        const char* value;
        const char* detail;
    };
    // The value counts overdue items as well: five with two overdue read "5" and "2 overdue". One
    // overdue item is enough to replace "Due today". Without access a dash stands in for the
    // number, so that it can't be mistaken for an empty day.
    const Case cases[] = {
        {AuthorizationStatus::fullAccess, {false, false, false}, "3", "Due today"},
        {AuthorizationStatus::fullAccess, {}, "0", "All done today"},
        {AuthorizationStatus::fullAccess, {true, false, true, false, false}, "5", "2 overdue"},
        {AuthorizationStatus::fullAccess, {true}, "1", "1 overdue"},
        {AuthorizationStatus::denied, {}, "—", "Reminders access is off"},
        {AuthorizationStatus::notDetermined, {}, "—", "Connect Reminders"},
        {AuthorizationStatus::unknown, {}, "—", "Connect Reminders"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.detail);
        store.status = c.status;
        store.reminders.clear();
        // The flag picks the day: the 9th is overdue on the 10th, the 10th is not.
        for (std::size_t i = 0; i < c.overdue.size(); ++i)
            store.reminders.push_back({reminder(QString::number(i), c.overdue[i] ? onDay(9) : onDay(10)), false});
        auto service = make();
        read(*service);
        const InstrumentReading reading = service->reading();
        EXPECT_EQ(reading.value, QString::fromUtf8(c.value));
        EXPECT_EQ(reading.detail, QString::fromUtf8(c.detail));
        EXPECT_FALSE(reading.fraction);
        EXPECT_TRUE(reading.notes.empty());
    }
}

TEST_F(Reminders, TheFirstInstalledTaskApplicationOpens)
{
    auto service = make();
    EXPECT_EQ(service->taskApplication(), std::nullopt);
    service->openApp();
    EXPECT_TRUE(workspace.openings().empty());
    // Installed in the opposite order to the service's preference, so the result shows that its
    // own order decides. The new applications count at the next call, without a refresh.
    workspace.install(QStringLiteral("org.kde.korganizer.desktop"));
    workspace.install(QStringLiteral("org.gnome.Evolution.desktop"));
    service->openApp();
    EXPECT_EQ(workspace.openings(),
        (std::vector<platform::workspace::SimulatedWorkspace::Opening>{{"org.gnome.Evolution.desktop", true}}));
}

TEST(RemindersWithoutStore, TheAccessIsUnavailableAndARequestFailsQuietly)
{
    platform::clock::ManualClock clock{at(10, 15)};
    platform::executor::QueuedExecutor executor;
    // Both the store and the workspace are absent. A request must still finish, and the tile text
    // is the same as for an unknown status.
    RemindersService service(clock, executor, nullptr, nullptr, berlin);
    service.requestAccess();
    executor.drain();
    EXPECT_EQ(service.access(), AgendaAccess::unavailable);
    EXPECT_EQ(service.reading().detail, QStringLiteral("Connect Reminders"));
    EXPECT_EQ(service.taskApplication(), std::nullopt);
}

} // namespace
} // namespace vesk
