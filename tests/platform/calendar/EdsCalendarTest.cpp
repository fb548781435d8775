/*
 * Events from a private Evolution Data Server are followed up to what the panel shows. The store
 * reads them from the server, the link turns them into a day's agenda, and the panel services
 * fetch that agenda on a thread pool. The fixture adds its calendar and mail identity first and
 * leaves the start of the server to each test, so that a test can also look at the time before it.
 * Dates are built in Berlin time, around the night the clocks go forward.
 */
#include "app/panel/CalendarLink.h"
#include "app/panel/PanelServices.h"
#include "platform/clock/ManualClock.h"
#include "platform/executor/ThreadPoolExecutor.h"
#include "platform/calendar/ModuleEventStore.h"
#include "platform/executor/QueuedExecutor.h"
#include "tests/support/PrivateEds.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestServers.h"

#include <QFile>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace vesk;
using platform::calendar::AuthorizationStatus;
using platform::calendar::ModuleEventStore;

namespace {

// A fixed zone and locale keep the results the same on any machine. The function itself is also
// handed to the link and the services, which call it when they need the context.
CalendarContext berlin()
{
    return CalendarContext::with(QTimeZone("Europe/Berlin"), QLocale(QLocale::English, QLocale::UnitedStates));
}

// The year is fixed at 2026, when Berlin's clocks go from 2:00 to 3:00 on 29 March.
Date at(int month, int day, int hour, int minute = 0)
{
    return berlin().date(QDate(2026, month, day), QTime(hour, minute));
}

// The desktop's calendar store with a local calendar "work" and the user's mail identity.
class EdsCalendar : public test::EdsTest {
protected:
    void SetUp() override
    {
        EdsTest::SetUp();
        // A return from the base's SetUp() does not end this one, so a skip or a failure there has
        // to be looked for.
        if (IsSkipped() || HasFatalFailure())
            return;
        QFile fixture(QStringLiteral(VESK_TEST_SOURCE_DIR "/platform/calendar/fixtures/work.ics"));
        ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
        ASSERT_TRUE(
            test::PrivateEds::addLocalCalendar(QStringLiteral("work"), QStringLiteral("Work"), fixture.readAll()));
        ASSERT_TRUE(test::PrivateEds::addMailIdentity(QStringLiteral("me@example.com")));
    }

    // Separate from SetUp(), so that one test can use the store before the server runs.
    bool startStore() { return eds->start(); }

    platform::executor::QueuedExecutor executor;
};

std::vector<QString> titles(const std::vector<AgendaEvent>& events)
{
    std::vector<QString> out;
    for (const auto& e : events)
        out.push_back(e.title);
    return out;
}

// The result refers into the given vector and is valid only as long as that vector is. With no
// match the test is marked as failed but goes on, with an empty event that lives until the program
// ends.
const AgendaEvent& named(const std::vector<AgendaEvent>& events, const char* title)
{
    static const AgendaEvent none;
    for (const auto& e : events) {
        if (e.title == QLatin1String(title))
            return e;
    }
    ADD_FAILURE() << "no event " << title;
    return none;
}

} // namespace

TEST_F(EdsCalendar, TheLinkReadsTheDayOfTheClockChangeFromTheStore)
{
    ASSERT_TRUE(startStore());
    ModuleEventStore store("Europe/Berlin");
    auto link = std::make_shared<CalendarLink>(&store, executor, berlin);

    const auto reading = link->read(at(3, 29, 0), at(3, 29, 0));
    EXPECT_EQ(reading.access, AgendaAccess::ready);
    // The order is checked too: the all-day event first, the others by their start.
    EXPECT_EQ(titles(reading.day),
        (std::vector<QString>{QStringLiteral("Spring holiday"), QStringLiteral("Night shift"),
            QStringLiteral("Planning"), QStringLiteral("Called off"), QStringLiteral("Vendor pitch"),
            QStringLiteral("Weekly sync")}));
    ASSERT_TRUE(reading.today);
    EXPECT_EQ(*reading.today, reading.day);

    const auto& planning = named(reading.day, "Planning");
    // The part before the first dash is left out of the comparison; only the rest is expected to
    // be the event's own id.
    EXPECT_EQ(planning.id.section(QLatin1Char('-'), 1), QStringLiteral("meeting"));
    EXPECT_EQ(planning.start, at(3, 29, 9));
    EXPECT_EQ(planning.end, at(3, 29, 10));
    EXPECT_EQ(planning.meetingURL, QStringLiteral("https://us02web.zoom.us/j/123456789?pwd=abc"));
    EXPECT_TRUE(planning.participates);

    const auto& holiday = named(reading.day, "Spring holiday");
    EXPECT_TRUE(holiday.isAllDay);
    EXPECT_EQ(holiday.start, at(3, 29, 0));
    // The end is the next midnight and not part of the event. This day has only 23 hours, so
    // adding 24 to the start would miss it.
    EXPECT_EQ(holiday.end, at(3, 30, 0));
    EXPECT_EQ(holiday.meetingURL, std::nullopt);

    // A called-off event and one the user takes no part in stay in the day's list; only this flag
    // tells them apart.
    EXPECT_FALSE(named(reading.day, "Called off").participates);
    EXPECT_EQ(named(reading.day, "Called off").meetingURL, std::nullopt);
    EXPECT_FALSE(named(reading.day, "Vendor pitch").participates);

    // The weekly event keeps its local hour across the change; the night shift lasts one real hour.
    EXPECT_EQ(named(reading.day, "Weekly sync").start, at(3, 29, 14));
    const auto& night = named(reading.day, "Night shift");
    EXPECT_EQ(night.start, at(3, 29, 1, 30));
    // An hour after 1:30 the clock shows 3:30. Subtracting the wall times would give two hours.
    EXPECT_EQ(night.end.since(night.start), 3600.0);

    // The first date picks the day, and any hour in it will do; the second is today and stays on
    // Sunday.
    const auto monday = link->read(at(3, 30, 12), at(3, 29, 0));
    EXPECT_EQ(titles(monday.day), (std::vector<QString>{QStringLiteral("Monday")}));
    // A week earlier the one occurrence that was moved shows once, where it was moved to.
    const auto moved = link->records(at(3, 22, 8));
    EXPECT_EQ(titles(moved), (std::vector<QString>{QStringLiteral("Weekly sync moved")}));
    EXPECT_EQ(named(moved, "Weekly sync moved").start, at(3, 22, 16));
    // The week before the moved occurrence has the plain event again, so the change applied to
    // that one date alone.
    EXPECT_EQ(titles(link->records(at(3, 15, 8))), (std::vector<QString>{QStringLiteral("Weekly sync")}));

    // Events without an end, or ending before they start, are read and never shown on the desk.
    const auto odd = link->records(at(3, 31, 8));
    EXPECT_EQ(named(odd, "No end").start, at(3, 31, 10));
    // A missing end is read as the start, which makes the event zero long.
    EXPECT_EQ(named(odd, "No end").end, at(3, 31, 10));
    EXPECT_EQ(named(odd, "Backwards").end, at(3, 31, 11));
    EXPECT_EQ(AgendaEvent::onDesk(odd, at(3, 31, 9)), std::nullopt);
}

TEST_F(EdsCalendar, WithoutTheRegistryTheCalendarIsUnavailableAndAVanishedStoreFailsTheRead)
{
    ModuleEventStore store("Europe/Berlin");
    // Without the registry the answer is unknown rather than a refusal, so asking again later can
    // succeed.
    EXPECT_EQ(store.authorizationStatus(), AuthorizationStatus::unknown);
    EXPECT_FALSE(store.requestFullAccess());

    // Once the store appears, the same link reads it.
    ASSERT_TRUE(startStore());
    EXPECT_EQ(store.authorizationStatus(), AuthorizationStatus::fullAccess);
    // The store made before the server ran is used again here, so it must not hold on to its first
    // failure.
    EXPECT_FALSE(store.events(at(3, 29, 0), at(3, 30, 0)).empty());

    // The calendar factory goes away: no calendar answers, and the read fails instead of coming
    // back empty.
    eds->killFactory();
    EXPECT_THROW(store.events(at(3, 29, 0), at(3, 30, 0)), platform::calendar::StoreError);
    // The registry still answers, and access is judged by that and not by whether the calendars
    // can be read.
    EXPECT_EQ(store.authorizationStatus(), AuthorizationStatus::fullAccess);

    eds->stop();
    EXPECT_THROW(store.events(at(3, 29, 0), at(3, 30, 0)), platform::calendar::StoreError);
    // With the registry gone too, the state is back to what it was before the start.
    EXPECT_EQ(store.authorizationStatus(), AuthorizationStatus::unknown);
}

TEST_F(EdsCalendar, ThePanelServicesListTodaysEventsWithTheirMeetingLinks)
{
    ASSERT_TRUE(startStore());
    ModuleEventStore store("Europe/Berlin");
    // Half past nine lies within Planning, from 9 to 10, so that is the event expected on the desk
    // below.
    platform::clock::ManualClock clock(at(3, 29, 9, 30));
    platform::executor::ThreadPoolExecutor pool(2);
    // Declared after the clock, the pool and the store it works with, so it is destroyed before
    // them.
    PanelServices services(PanelServices::Agenda{clock, pool, &store, berlin});
    services.refresh();
    // refresh() hands the reading to the pool, and the count has no value until the result is
    // back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return services.todayCount().has_value(); }, 20000));
    EXPECT_EQ(services.agendaAccess(), AgendaAccess::ready);
    // All six events of the day count, also the called-off one and the one without the user.
    EXPECT_EQ(services.todayCount(), 6);
    EXPECT_EQ(services.calendarReading()->value, QStringLiteral("6 events"));
    // The choice is made from the work agenda at the clock's time, so the all-day holiday, though
    // also running, is not what shows.
    const auto shown = AgendaEvent::onDesk(services.workAgenda(), clock.now());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title, QStringLiteral("Planning"));
    EXPECT_EQ(shown->meetingURL, QStringLiteral("https://us02web.zoom.us/j/123456789?pwd=abc"));
}
