#include "app/panel/AgendaEvent.h"

#include <gtest/gtest.h>

using vesk::AgendaEvent;
using vesk::Date;

namespace {

struct LinkCase {
    const char* url;
    bool accepted;
};

std::ostream& operator<<(std::ostream& out, const LinkCase& c)
{
    return out << c.url;
}

class MeetingLink : public testing::TestWithParam<LinkCase> {};

} // namespace

TEST_P(MeetingLink, AcceptsOnlyJoinLinksOfTheKnownServicesAndReturnsThemUnchanged)
{
    const QString url = QString::fromUtf8(GetParam().url);
    const auto link = AgendaEvent::meetingLink(url);
    if (GetParam().accepted)
        EXPECT_EQ(link, url);
    else
        EXPECT_EQ(link, std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Scheme, MeetingLink,
    testing::Values(LinkCase{"http://zoom.us/j/123456789", false}, LinkCase{"HTTPS://zoom.us/j/123456789", true},
        LinkCase{"ftp://zoom.us/j/123456789", false}, LinkCase{"//zoom.us/j/123456789", false},
        LinkCase{"zoom.us/j/123456789", false}, LinkCase{"https:zoom.us/j/123456789", false},
        LinkCase{"not a url at all", false}));

INSTANTIATE_TEST_SUITE_P(Authority, MeetingLink,
    testing::Values(LinkCase{"https://zoom.us:443/j/123456789", true},
        LinkCase{"https://zoom.us:8443/j/123456789", false}, LinkCase{"https://zoom.us:80/j/123456789", false},
        LinkCase{"https://user@zoom.us/j/123456789", false}, LinkCase{"https://user:secret@zoom.us/j/123456789", false},
        LinkCase{"https://@zoom.us/j/123456789", false}, LinkCase{"https:///j/123456789", false},
        LinkCase{"https://Zoom.US/J/123456789", true}, LinkCase{"https://MEET.google.com/ABC-DEFG-HIJ", true}));

INSTANTIATE_TEST_SUITE_P(GoogleMeet, MeetingLink,
    testing::Values(LinkCase{"https://meet.google.com/abc-defg-hij", true},
        LinkCase{"https://meet.google.com/abc-defg-hij/", true},
        LinkCase{"https://meet.google.com/abc-defg-hij?authuser=1", true},
        LinkCase{"https://meet.google.com/abc-defg-hij/x", false},
        LinkCase{"https://meet.google.com/ab-defg-hij", false}, LinkCase{"https://meet.google.com/lookup", false},
        LinkCase{"https://meet.google.com/lookup/x", true}, LinkCase{"https://x.meet.google.com/abc-defg-hij", false}));

INSTANTIATE_TEST_SUITE_P(Zoom, MeetingLink,
    testing::Values(LinkCase{"https://zoom.us/j/123456789", true},
        LinkCase{"https://us02web.zoom.us/j/123456789?pwd=x", true}, LinkCase{"https://zoom.us/my/room", true},
        LinkCase{"https://acme.zoom.us/my/room", true}, LinkCase{"https://zoomgov.com/j/123456789", true},
        LinkCase{"https://agency.zoomgov.com/j/123456789", true}, LinkCase{"https://notzoom.us/j/123456789", false},
        LinkCase{"https://zoom.us/j/123abc", false}, LinkCase{"https://zoom.us/my/room/x", false},
        LinkCase{"https://zoom.us/j", false}, LinkCase{"https://zoom.us/j/", false},
        LinkCase{"https://zoom.us/s/123456789", false}, LinkCase{"https://zoom.us/wc/123456789/join", true},
        LinkCase{"https://zoom.us/wc/join/123456789", true}, LinkCase{"https://zoom.us/wc/123456789/start", false},
        LinkCase{"https://zoom.us/wc/join/room", false},
        LinkCase{"https://zoom.us/j/%D9%A1%D9%A2%D9%A3", true}, // Arabic-Indic digits
        LinkCase{"https://zoom.us/j/\u0967\u0968\u0969", true}, // Devanagari digits
        LinkCase{"https://zoom.us/j/\u4E00\u4E8C\u4E09", true}, // ideographs with a numeric type
        LinkCase{"https://zoom.us/j/12\u00BD", true},           // a vulgar fraction is numeric
        LinkCase{"https://zoom.us/j/12x", false}));

INSTANTIATE_TEST_SUITE_P(TeamsAndWebex, MeetingLink,
    testing::Values(LinkCase{"https://teams.microsoft.com/l/meetup-join/x", true},
        LinkCase{"https://teams.live.com/meet/123", true}, LinkCase{"https://gov.teams.microsoft.us/meet/123", true},
        LinkCase{"https://teams.microsoft.com/meet", false}, LinkCase{"https://teams.microsoft.com/l/chat/x", false},
        LinkCase{"https://eu.teams.microsoft.com/meet/123", false}, LinkCase{"https://acme.webex.com/meet/room", true},
        LinkCase{"https://acme.webex.com/join/room", true}, LinkCase{"https://acme.webex.com/x/y/j.php", true},
        LinkCase{"https://acme.webex.com/m/room", false}, LinkCase{"https://webex.com/meet/room", false},
        LinkCase{"https://example.com/meet/room", false}));

namespace {

AgendaEvent event(const char* id, double start, double end, bool linked = false)
{
    return AgendaEvent{QString::fromUtf8(id), QString::fromUtf8(id), Date::fromReference(start),
        Date::fromReference(end), false,
        linked ? std::optional<QString>(QStringLiteral("https://zoom.us/j/1")) : std::nullopt, true};
}

struct DeskCase {
    const char* name;
    std::vector<AgendaEvent> events;
    double moment;
    std::optional<QString> chosen;
};

std::ostream& operator<<(std::ostream& out, const DeskCase& c)
{
    return out << c.name;
}

class OnDesk : public testing::TestWithParam<DeskCase> {};

AgendaEvent allDay(AgendaEvent e)
{
    e.isAllDay = true;
    return e;
}

AgendaEvent declined(AgendaEvent e)
{
    e.participates = false;
    return e;
}

} // namespace

TEST_P(OnDesk, PicksTheCurrentEventWithALinkFirstElseTheNextOne)
{
    const auto& c = GetParam();
    const auto chosen = AgendaEvent::onDesk(c.events, Date::fromReference(c.moment));
    EXPECT_EQ(chosen ? std::optional<QString>(chosen->id) : std::nullopt, c.chosen);
}

INSTANTIATE_TEST_SUITE_P(Cases, OnDesk,
    testing::Values(DeskCase{"empty", {}, 100, std::nullopt},
        DeskCase{
            "onlyAllDayOrDeclined", {allDay(event("a", 0, 500)), declined(event("d", 50, 200))}, 100, std::nullopt},
        DeskCase{"endingAtTheMomentIsOver", {event("a", 0, 100), event("b", 300, 400)}, 100, QStringLiteral("b")},
        DeskCase{"startingAtTheMomentIsCurrent", {event("a", 100, 200), event("b", 101, 300, true)}, 100,
            QStringLiteral("a")},
        DeskCase{"endNotAfterStartNeverChosen", {event("a", 50, 50), event("b", 200, 150)}, 10, std::nullopt},
        DeskCase{"secondCurrentHasTheLink", {event("a", 0, 200), event("b", 50, 200, true)}, 100, QStringLiteral("b")},
        DeskCase{"firstCurrentWithoutLinks", {event("a", 0, 200), event("b", 50, 200)}, 100, QStringLiteral("a")},
        DeskCase{"currentBeatsUpcomingLink", {event("up", 150, 300, true), event("now", 0, 200)}, 100,
            QStringLiteral("now")},
        DeskCase{"earliestUpcomingThenListOrder", {event("late", 500, 600), event("x", 300, 400), event("y", 300, 350)},
            100, QStringLiteral("x")},
        DeskCase{"daysAwayStillReturned", {event("far", 100 + 5 * 86400, 100 + 5 * 86400 + 60)}, 100,
            QStringLiteral("far")}),
    [](const testing::TestParamInfo<DeskCase>& info) { return std::string(info.param.name); });
