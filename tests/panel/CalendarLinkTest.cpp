#include "app/panel/CalendarLink.h"
#include "tests/panel/AgendaFixture.h"

#include <gtest/gtest.h>

using namespace vesk;
using namespace vesk::test;
using platform::calendar::AuthorizationStatus;
using platform::calendar::EventStatus;
using platform::calendar::Participant;
using platform::calendar::ParticipantStatus;
using platform::calendar::StoreEvent;

namespace {

class CalendarLinkTest : public testing::Test, protected AgendaFixture {
protected:
    std::shared_ptr<CalendarLink> link = std::make_shared<CalendarLink>(&store, executor, berlin);

    std::vector<QString> ids(const std::vector<AgendaEvent>& events)
    {
        std::vector<QString> out;
        for (const auto& e : events)
            out.push_back(e.id);
        return out;
    }
};

} // namespace

TEST_F(CalendarLinkTest, MapsEveryAuthorizationStateAndQueriesOnlyWithFullAccess)
{
    store.storeEvents = {storeEvent("a", at(2026, 3, 10, 10), at(2026, 3, 10, 11))};
    const std::vector<std::pair<AuthorizationStatus, AgendaAccess>> table{
        {AuthorizationStatus::notDetermined, AgendaAccess::needsConsent},
        {AuthorizationStatus::restricted, AgendaAccess::denied},
        {AuthorizationStatus::denied, AgendaAccess::denied},
        {AuthorizationStatus::writeOnly, AgendaAccess::denied},
        {AuthorizationStatus::unknown, AgendaAccess::unavailable},
    };
    for (const auto& [status, access] : table) {
        store.status = status;
        const auto reading = link->read(at(2026, 3, 10, 0), at(2026, 3, 10, 0));
        EXPECT_EQ(reading.access, access) << int(status);
        EXPECT_TRUE(reading.day.empty());
        EXPECT_FALSE(reading.today);
    }
    EXPECT_EQ(store.queries, 0);

    store.status = AuthorizationStatus::fullAccess;
    const auto reading = link->read(at(2026, 3, 10, 0), at(2026, 3, 10, 0));
    EXPECT_EQ(reading.access, AgendaAccess::ready);
    EXPECT_EQ(ids(reading.day), (std::vector<QString>{QStringLiteral("0-a")}));
    EXPECT_EQ(reading.today, reading.day);
    EXPECT_EQ(store.queries, 1); // the same day is read once

    const auto other = link->read(at(2026, 3, 11, 0), at(2026, 3, 10, 0));
    EXPECT_TRUE(other.day.empty());
    EXPECT_EQ(other.today ? ids(*other.today) : std::vector<QString>{}, (std::vector<QString>{QStringLiteral("0-a")}));
    EXPECT_EQ(store.queries, 3);

    const auto noStore =
        std::make_shared<CalendarLink>(nullptr, executor, berlin)->read(at(2026, 3, 10, 0), at(2026, 3, 10, 0));
    EXPECT_EQ(noStore.access, AgendaAccess::unavailable);
}

TEST_F(CalendarLinkTest, DaysFollowTheCalendarsTimeZoneAcrossClockChanges)
{
    const std::vector<std::pair<Date, double>> days{
        {at(2026, 3, 29, 12), 23 * 3600.0},  // clocks go forward
        {at(2026, 10, 25, 12), 25 * 3600.0}, // clocks go back
        {at(2026, 3, 10, 23, 59), 24 * 3600.0},
    };
    for (const auto& [day, length] : days) {
        store.queried.clear();
        link->events(day);
        ASSERT_EQ(store.queried.size(), 1u);
        EXPECT_EQ(store.queried[0].first, berlin().startOfDay(berlin().day(day)));
        EXPECT_EQ(store.queried[0].second.since(store.queried[0].first), length);
    }
}

TEST_F(CalendarLinkTest, SortsAllDayFirstThenByStartKeepingTheStoresOrderOnTies)
{
    StoreEvent untitled = storeEvent("", at(2026, 3, 10, 8), at(2026, 3, 10, 9));
    untitled.eventIdentifier.reset();
    untitled.title.reset();
    StoreEvent holiday = storeEvent("holiday", at(2026, 3, 10, 0), at(2026, 3, 11, 0));
    holiday.isAllDay = true;
    StoreEvent trip = holiday;
    trip.eventIdentifier = QStringLiteral("trip");
    store.storeEvents = {storeEvent("late", at(2026, 3, 10, 15), at(2026, 3, 10, 16)), holiday,
        storeEvent("tieA", at(2026, 3, 10, 10), at(2026, 3, 10, 11)), untitled,
        storeEvent("tieB", at(2026, 3, 10, 10), at(2026, 3, 10, 10, 30)), trip};
    const auto records = link->records(at(2026, 3, 10, 12));
    EXPECT_EQ(ids(records),
        (std::vector<QString>{QStringLiteral("0-holiday"), QStringLiteral("1-trip"), QStringLiteral("2-"),
            QStringLiteral("3-tieA"), QStringLiteral("4-tieB"), QStringLiteral("5-late")}));
    EXPECT_EQ(records[2].title, QStringLiteral("Untitled event"));
    EXPECT_TRUE(records[0].isAllDay);
    EXPECT_EQ(records[5].start, at(2026, 3, 10, 15));
    EXPECT_EQ(records[5].end, at(2026, 3, 10, 16));
}

TEST_F(CalendarLinkTest, ParticipationFollowsStatusAndTheUsersOwnAnswer)
{
    const Participant me{true, ParticipantStatus::accepted};
    const Participant meDeclined{true, ParticipantStatus::declined};
    const Participant otherDeclined{false, ParticipantStatus::declined};
    struct Case {
        const char* name;
        EventStatus status;
        std::optional<std::vector<Participant>> attendees;
        bool participates;
    };
    const std::vector<Case> cases{
        {"noList", EventStatus::confirmed, std::nullopt, true},
        {"emptyList", EventStatus::none, std::vector<Participant>{}, true},
        {"cancelled", EventStatus::cancelled, std::vector<Participant>{me}, false},
        {"declined", EventStatus::confirmed, std::vector<Participant>{otherDeclined, meDeclined}, false},
        {"ownAnswerThenDecline", EventStatus::tentative, std::vector<Participant>{me, meDeclined}, false},
        {"othersDecline", EventStatus::confirmed, std::vector<Participant>{otherDeclined, me}, true},
    };
    for (const auto& c : cases) {
        StoreEvent event = storeEvent(c.name, at(2026, 3, 10, 10), at(2026, 3, 10, 11));
        event.status = c.status;
        event.attendees = c.attendees;
        event.url = QStringLiteral("https://zoom.us/j/42");
        store.storeEvents = {event};
        const auto records = link->records(at(2026, 3, 10, 10));
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].participates, c.participates) << c.name;
        // Links are looked for only in events the user takes part in.
        EXPECT_EQ(records[0].meetingURL.has_value(), c.participates) << c.name;
    }
}

TEST_F(CalendarLinkTest, FindsTheConferencingLinkInUrlThenLocationThenNotes)
{
    struct Case {
        const char* name;
        std::optional<QString> url, location, notes;
        std::optional<QString> found;
    };
    const QString zoom = QStringLiteral("https://zoom.us/j/111");
    const QString teams = QStringLiteral("https://teams.microsoft.com/l/meetup-join/abc");
    const QString meet = QStringLiteral("https://meet.google.com/abc-defg-hij");
    const std::vector<Case> cases{
        {"urlWins", zoom, std::nullopt, QStringLiteral("Join: ") + teams, zoom},
        {"firstOfTwoInLocation", QStringLiteral("https://example.com/agenda"),
            QStringLiteral("Rooms: ") + meet + QStringLiteral(", or ") + zoom + QStringLiteral("."), std::nullopt,
            meet},
        {"notesOnlyWhenLocationHasNone", std::nullopt, QStringLiteral("Room 4 (https://example.com/map)"),
            QStringLiteral("Dial in (") + teams + QStringLiteral(")."), teams},
        {"locationBeforeNotes", std::nullopt, QStringLiteral("<") + zoom + QStringLiteral(">"), meet, zoom},
        {"plainLinksOnly", QStringLiteral("http://zoom.us/j/111"), QStringLiteral("zoom.us/j/111"),
            QStringLiteral("https://user@zoom.us/j/111"), std::nullopt},
        {"nothing", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        StoreEvent event = storeEvent(c.name, at(2026, 3, 10, 10), at(2026, 3, 10, 11));
        event.url = c.url;
        event.location = c.location;
        event.notes = c.notes;
        EXPECT_EQ(link->conferencingURL(event), c.found) << c.name;
    }

    StoreEvent allDay = storeEvent("allDay", at(2026, 3, 10, 0), at(2026, 3, 11, 0));
    allDay.isAllDay = true;
    allDay.url = zoom;
    store.storeEvents = {allDay};
    EXPECT_EQ(link->records(at(2026, 3, 10, 0)).at(0).meetingURL, std::nullopt);
}

TEST_F(CalendarLinkTest, OddEventTextsAndLengthsReadWithoutHarm)
{
    StoreEvent huge = storeEvent("huge", at(2026, 3, 10, 11), at(2026, 3, 10, 9)); // ends before it starts
    huge.notes =
        QString(2'000'000, QLatin1Char('x')) + QStringLiteral(" https://zoom.us/j/5 ") + QString(1000, QChar(0xFFFD));
    huge.location = QString::fromUtf8("\xF0\x9F\x93\x8D https://");
    StoreEvent instant = storeEvent("instant", at(2026, 3, 10, 12), at(2026, 3, 10, 12));
    store.storeEvents = {huge, instant};
    const auto records = link->records(at(2026, 3, 10, 12));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].meetingURL, QStringLiteral("https://zoom.us/j/5"));
    EXPECT_EQ(AgendaEvent::onDesk(records, at(2026, 3, 10, 8)), std::nullopt);
}
