/*
 * Drives PanelServices through its agenda reads with a settable clock, an executor that holds
 * queued work until a test drains it, and a store that counts queries and requests. A test
 * typically changes the clock or store, calls refresh, selectDay or requestAgenda, drains the
 * executor and then checks the published values. Two lists are followed throughout: events belongs
 * to the selected day, workAgenda to the clock's current day. Refresh is throttled, while
 * selectDay forces a read, so tests use selectDay when they need a new read at once.
 */
#include "app/panel/PanelServices.h"
#include "tests/panel/AgendaFixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace vesk;
using namespace vesk::test;
using platform::calendar::AuthorizationStatus;

namespace {

// The clock, executor and store live in the base class, so they are built before the services that
// use them and destroyed after them.
class AgendaTest : public testing::Test, protected AgendaFixture {
protected:
    AgendaTest()
    {
        // Two events fall on 10 March and one on 11 March, so a title alone shows which day a list
        // was read for.
        store.storeEvents = {storeEvent("standup", at(2026, 3, 10, 9, 30), at(2026, 3, 10, 9, 45)),
            storeEvent("review", at(2026, 3, 10, 14), at(2026, 3, 10, 15)),
            storeEvent("tomorrow", at(2026, 3, 11, 10), at(2026, 3, 11, 11))};
        // Counts emissions rather than reads: a read that finds the same agenda must leave the
        // counter alone.
        QObject::connect(services.get(), &PanelServices::widgetsStale, [this] { ++widgetChanges; });
    }

    // Keeps the order of the events, so comparing with an expected list checks order as well as
    // content.
    std::vector<QString> titles(const std::vector<AgendaEvent>& events) const
    {
        std::vector<QString> out;
        for (const auto& e : events)
            out.push_back(e.title);
        return out;
    }

    std::unique_ptr<PanelServices> services =
        std::make_unique<PanelServices>(PanelServices::Agenda{clock, executor, &store, berlin});
    int widgetChanges = 0;
    const std::vector<QString> today{QStringLiteral("standup"), QStringLiteral("review")};
};

} // namespace

TEST_F(AgendaTest, StartsWaitingForConsentOnTodayAndReadsOnRefresh)
{
    // This is the state before any read, not an answer from the store: the refresh below reaches
    // ready without a request for access.
    EXPECT_EQ(services->agendaAccess(), AgendaAccess::needsConsent);
    EXPECT_EQ(services->selectedDay(), at(2026, 3, 10, 0));
    EXPECT_EQ(services->calendarReading(), std::nullopt);

    services->refresh();
    EXPECT_EQ(store.queries, 0); // off the main thread, until the executor runs
    executor.drain();
    // Today and the selected day are the same here, so one query fills both lists.
    EXPECT_EQ(store.queries, 1);
    EXPECT_EQ(services->agendaAccess(), AgendaAccess::ready);
    EXPECT_EQ(titles(services->events()), today);
    EXPECT_EQ(titles(services->workAgenda()), today);
    EXPECT_EQ(services->todayCount(), 2);
    EXPECT_EQ(services->todayDate(), at(2026, 3, 10, 0));
    EXPECT_EQ(services->calendarReading(),
        (InstrumentReading{QStringLiteral("2 events"), QStringLiteral("Today"), std::nullopt, {}}));
    EXPECT_EQ(widgetChanges, 1);
}

TEST_F(AgendaTest, UnforcedReadsWaitTwentySecondsAndForAReadThatRuns)
{
    services->refresh();
    clock.advance(30);
    services->refresh(); // the first read still runs
    EXPECT_EQ(executor.drain(), 1);

    // The interval runs from the start of the first read at 9:00:00, not from its end. Were it
    // counted from the drain at 9:00:30, this time would look like a clock set back and a read
    // would start.
    clock.setWall(at(2026, 3, 10, 9).adding(19.9));
    services->refresh();
    EXPECT_EQ(executor.drain(), 0);
    // The limit is inclusive: exactly 20 seconds after the last start is enough.
    clock.setWall(at(2026, 3, 10, 9).adding(20));
    services->refresh();
    EXPECT_EQ(executor.drain(), 1);
    EXPECT_EQ(store.queries, 2);

    // A wall clock set back counts as elapsed.
    clock.setWall(at(2026, 3, 10, 8));
    services->refresh();
    EXPECT_EQ(executor.drain(), 1);
    EXPECT_EQ(widgetChanges, 1); // the same agenda each time
}

TEST_F(AgendaTest, AForcedReadSupersedesTheRunningOne)
{
    services->refresh();
    // The time of day is dropped, so 18:00 selects the day starting at midnight on 11 March.
    services->selectDay(at(2026, 3, 11, 18));
    EXPECT_EQ(services->selectedDay(), at(2026, 3, 11, 0));
    executor.drain();
    // The superseded read was stopped before it reached the store; the newer one read both days.
    EXPECT_EQ(store.queries, 2);
    EXPECT_EQ(titles(services->events()), (std::vector<QString>{QStringLiteral("tomorrow")}));
    EXPECT_EQ(titles(services->workAgenda()), today);

    // The forced read counts as the last start of the throttle.
    services->refresh();
    EXPECT_EQ(executor.drain(), 0);
}

TEST_F(AgendaTest, SelectingADayEmptiesItsEventsUntilTheReadAndKeepsToday)
{
    services->refresh();
    executor.drain();
    QSignalSpy events(services.get(), &PanelServices::eventsChanged);
    QSignalSpy work(services.get(), &PanelServices::workAgendaChanged);
    services->selectDay(at(2026, 3, 11, 7));
    EXPECT_TRUE(services->events().empty());
    EXPECT_EQ(titles(services->workAgenda()), today);
    executor.drain();
    EXPECT_EQ(titles(services->events()), (std::vector<QString>{QStringLiteral("tomorrow")}));
    // One change when the selection empties the list, one when the read fills it.
    EXPECT_EQ(events.count(), 2);
    // The same read also covers today, but an unchanged agenda sends no signal.
    EXPECT_EQ(work.count(), 0);

    // Across midnight the selected day stays, today's values follow the clock.
    clock.setWall(at(2026, 3, 11, 0, 5));
    services->refresh();
    executor.drain();
    EXPECT_EQ(services->selectedDay(), at(2026, 3, 11, 0));
    EXPECT_EQ(titles(services->workAgenda()), (std::vector<QString>{QStringLiteral("tomorrow")}));
    EXPECT_EQ(services->todayDate(), at(2026, 3, 11, 0));
    // One query at first, two for the separate days, then one after midnight: 1 + 2 + 1 = 4.
    EXPECT_EQ(store.queries, 4); // today and the selected day are one day again: one query
}

TEST_F(AgendaTest, CalendarReadingCountsEveryEventOfToday)
{
    const std::vector<std::pair<int, QString>> table{
        {0, QStringLiteral("0 events")}, {1, QStringLiteral("1 event")}, {12, QStringLiteral("12 events")}};
    for (const auto& [count, value] : table) {
        store.storeEvents.clear();
        for (int i = 0; i < count; ++i) {
            // Starts are ten minutes apart and each event lasts five, so even the twelfth, at
            // 9:50, stays within 10 March.
            auto e = storeEvent("e", at(2026, 3, 10, 8).adding(i * 600), at(2026, 3, 10, 8).adding(i * 600 + 300));
            // With twelve events, six are cancelled and four are all-day, yet the expected reading
            // is still 12.
            e.status = i % 2 ? platform::calendar::EventStatus::cancelled : platform::calendar::EventStatus::none;
            e.isAllDay = i % 3 == 0;
            store.storeEvents.push_back(e);
        }
        // Selecting the same day again still forces a read, which avoids the throttle between
        // table rows.
        services->selectDay(clock.now());
        executor.drain();
        EXPECT_EQ(services->calendarReading(), (InstrumentReading{value, QStringLiteral("Today"), std::nullopt, {}}));
    }
    // Going from no reading to "0 events" is a change too, so three rows give three.
    EXPECT_EQ(widgetChanges, 3);
}

TEST_F(AgendaTest, WithoutAccessTheListsEmptyAndTheReadingGoes)
{
    services->refresh();
    executor.drain();
    store.status = AuthorizationStatus::denied;
    services->selectDay(clock.now());
    executor.drain();
    EXPECT_EQ(services->agendaAccess(), AgendaAccess::denied);
    EXPECT_TRUE(services->events().empty());
    EXPECT_TRUE(services->workAgenda().empty());
    EXPECT_EQ(services->todayCount(), std::nullopt);
    EXPECT_EQ(services->todayDate(), std::nullopt);
    EXPECT_EQ(services->calendarReading(), std::nullopt);
    // One change for the first agenda, one for its loss.
    EXPECT_EQ(widgetChanges, 2);
    // The denied read ends at the access check and sends no query.
    EXPECT_EQ(store.queries, 1);
}

TEST_F(AgendaTest, AFailedReadLeavesTheLastAgenda)
{
    services->refresh();
    executor.drain();
    store.queryFailure = QStringLiteral("The calendar store did not answer.");
    services->selectDay(clock.now());
    executor.drain();
    EXPECT_EQ(services->agendaAccess(), AgendaAccess::ready);
    EXPECT_TRUE(services->events().empty()); // emptied by the day selection itself
    EXPECT_EQ(titles(services->workAgenda()), today);
    EXPECT_EQ(services->todayCount(), 2);

    // The failed read is over: the next unforced one runs after the interval.
    store.queryFailure.reset();
    // A failed read counts for the throttle like any other, so the clock must move the full 20
    // seconds.
    clock.advance(20);
    services->refresh();
    executor.drain();
    EXPECT_EQ(titles(services->events()), today);
}

TEST_F(AgendaTest, TheAccessRequestRunsOnceAtATimeThenReads)
{
    store.status = AuthorizationStatus::notDetermined;
    QSignalSpy busy(services.get(), &PanelServices::agendaBusyChanged);
    services->requestAgenda();
    // Ignored, because the first request is still pending; busy therefore changes twice, on and
    // off.
    services->requestAgenda();
    EXPECT_TRUE(services->agendaBusy());
    executor.drain();
    EXPECT_EQ(store.requests, 1);
    EXPECT_FALSE(services->agendaBusy());
    EXPECT_EQ(busy.count(), 2);
    EXPECT_EQ(services->agendaAccess(), AgendaAccess::ready);
    EXPECT_EQ(titles(services->workAgenda()), today);
}

TEST_F(AgendaTest, AFailedRequestShowsUnavailableUntilTheReadThatFollows)
{
    store.status = AuthorizationStatus::notDetermined;
    store.requestFailure = QStringLiteral("no store");
    QSignalSpy access(services.get(), &PanelServices::agendaAccessChanged);
    services->requestAgenda();
    // Running a single task exposes the state between the failed request and its follow-up read,
    // which a full drain would hide.
    ASSERT_TRUE(executor.runNext()); // the request alone
    EXPECT_EQ(services->agendaAccess(), AgendaAccess::unavailable);
    EXPECT_FALSE(services->agendaBusy());
    executor.drain();
    // The read takes the status from the store, still notDetermined, and so replaces the failure.
    EXPECT_EQ(services->agendaAccess(), AgendaAccess::needsConsent);
    EXPECT_EQ(access.count(), 2);
}

TEST_F(AgendaTest, ServicesGoneWhileAReadRunsLeaveNothingBehind)
{
    services->refresh();
    services->requestAgenda();
    // Both tasks are still queued and outlive the services, so they must notice the destruction
    // before touching them or asking the store for access.
    services.reset();
    executor.drain();
    EXPECT_EQ(widgetChanges, 0);
    EXPECT_EQ(store.requests, 0);
}
