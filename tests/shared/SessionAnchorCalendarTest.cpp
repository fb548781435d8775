/*
 * Tests time and placement: focus sessions, the remembered place of a desk window, the shape
 * around a notch, the month grid and the day figures. Calendar results depend on the time zone and
 * the first weekday, so a fixed Berlin context is passed in rather than read from the machine.
 * Screen rectangles have y pointing up and may start at any origin, negative ones included, and
 * several cases repeat a calculation on a second screen to show that the origin is taken into
 * account.
 */
#include "shared/DaysProgress.h"
#include "shared/DeskDisplayAnchor.h"
#include "shared/FocusSession.h"
#include "shared/MonthGrid.h"
#include "shared/NotchGeometry.h"

#include <gtest/gtest.h>

#include <limits>

using namespace vesk;

namespace {

// Zone and locale are fixed, so only the first weekday varies between tests. It is set afterwards
// because it must override whatever the locale supplies.
CalendarContext berlin(Qt::DayOfWeek firstWeekday)
{
    auto calendar = CalendarContext::with(QTimeZone("Europe/Berlin"), QLocale(QLocale::English, QLocale::UnitedStates));
    calendar.firstWeekday = firstWeekday;
    return calendar;
}

// Noon by default, which keeps the date clear of midnight and of clock changes. The Monday passed
// here has no bearing on the conversion.
Date localDate(int year, int month, int day, int hour = 12)
{
    return berlin(Qt::Monday).date(QDate(year, month, day), QTime(hour, 0));
}

} // namespace

TEST(FocusSession, OnlyTheOfferedLengths)
{
    const Date now = Date::fromReference(800'000'000);
    // Three lengths are offered, and any other number of minutes gives no session instead of the
    // nearest one.
    for (auto [minutes, seconds] : std::vector<std::pair<int, double>>{{15, 900}, {25, 1500}, {50, 3000}}) {
        const auto session = FocusSession::make(minutes, now);
        ASSERT_TRUE(session) << minutes;
        EXPECT_EQ(session->start, now);
        EXPECT_EQ(session->end.since(now), seconds);
        EXPECT_FALSE(session->deskName);
        EXPECT_FALSE(session->keepAwake);
    }
    for (int minutes : {0, 20, 30, 45, 60, -15})
        EXPECT_FALSE(FocusSession::make(minutes, now)) << minutes;

    // An end may lie up to 93600 seconds ahead, which is 26 hours, limit included. It must be
    // later than now, and NaN is refused as well.
    EXPECT_TRUE(FocusSession::until(now.adding(93600), now));
    EXPECT_TRUE(FocusSession::until(now.adding(0.001), now));
    for (double ahead : {93601.0, 0.0, -60.0, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_FALSE(FocusSession::until(now.adding(ahead), now)) << ahead;
}

TEST(FocusSession, ActiveFromStartUntilJustBeforeEnd)
{
    const auto session = FocusSession::make(25, Date::fromReference(1000));
    ASSERT_TRUE(session);
    EXPECT_TRUE(session->isActive(session->start));
    EXPECT_TRUE(session->isActive(session->end.adding(-0.001)));
    // The end itself is outside the session, so a session that starts at that instant does not
    // overlap this one.
    EXPECT_FALSE(session->isActive(session->end));
    EXPECT_FALSE(session->isActive(session->start.adding(-1)));
}

TEST(FocusSession, Json)
{
    FocusSession session = *FocusSession::make(15, Date::fromReference(1000.5));
    // Dates are written as seconds from the reference date, so 15 minutes turn 1000.5 into 1900.5.
    // The desk name and keepAwake are left out while unset.
    EXPECT_EQ(encode(session), R"({"start":1000.5,"end":1900.5})");
    session.deskName = QStringLiteral("Studio");
    session.keepAwake = false;
    EXPECT_EQ(decode<FocusSession>(encode(session)), session);
    EXPECT_FALSE(decode<FocusSession>(R"({"start":1000})"));
    EXPECT_FALSE(decode<FocusSession>(R"({"start":1000,"end":1900,"keepAwake":"yes"})"));
}

TEST(DeskDisplayAnchor, FractionsOfTheFreeSpace)
{
    const Rect visible = Rect::make(0, 25, 1440, 875);
    const Size window{200, 100};
    struct Case {
        Point origin;
        Size size;
        double x, y;
    };
    // A fraction is the distance from the frame's corner divided by the free space: 620 / (1440 -
    // 200) = 0.5 and (412.5 - 25) / (875 - 100) = 0.5. Positions outside the frame are held to 0
    // or 1. A window as wide as the frame has no free space and gets 0 instead of a division by
    // zero; for the wider one, -50 / -160 would otherwise pass as 0.31.
    const std::vector<Case> cases{
        {{620, 412.5}, window, 0.5, 0.5}, {{-300, 25}, window, 0, 0}, // left of the frame
        {{1500, 2000}, window, 1, 1},                                 // right of and above it
        {{0, 25}, {1440, 100}, 0, 0},                                 // exactly as wide as the frame
        {{-50, 25}, {1600, 100}, 0, 0},                               // wider than the frame
    };
    for (const auto& c : cases) {
        const auto anchor = DeskDisplayAnchor::make(QStringLiteral("1"), c.origin, c.size, visible);
        ASSERT_TRUE(anchor);
        EXPECT_DOUBLE_EQ(anchor->x, c.x) << c.origin.x;
        EXPECT_DOUBLE_EQ(anchor->y, c.y) << c.origin.y;
    }
    // An empty frame or an origin that is not finite gives no anchor; infinity is not held to 1.
    EXPECT_FALSE(DeskDisplayAnchor::make("1", {0, 0}, window, Rect::make(0, 0, 0, 875)));
    EXPECT_FALSE(DeskDisplayAnchor::make("1", {std::numeric_limits<double>::infinity(), 0}, window, visible));
}

TEST(DeskDisplayAnchor, OriginRoundsHalvesAwayFromZero)
{
    const DeskDisplayAnchor centre{QStringLiteral("2"), 0.5, 0.5};
    // The exact y is 25 + 0.5 * 775 = 412.5, which rounds to 413.
    EXPECT_EQ(centre.origin({200, 100}, Rect::make(0, 25, 1440, 875)), (Point{620, 413}));
    // Left of and below the primary display: -488.5 rounds away from zero too.
    EXPECT_EQ(centre.origin({200, 100}, Rect::make(-1441, -876, 1440, 875)), (Point{-821, -489}));
    // A window larger than the frame sits at its lower-left corner.
    EXPECT_EQ(centre.origin({2000, 1000}, Rect::make(10, 20, 1440, 875)), (Point{10, 20}));

    // Made from a window and applied to the same frame, it gives the origin back.
    const Rect visible = Rect::make(1440, 0, 2560, 1415);
    const auto anchor = DeskDisplayAnchor::make("3", {2001, 777}, {640, 480}, visible);
    ASSERT_TRUE(anchor);
    // The free space is 1920 by 935, so the fractions are 561/1920 and 777/935; rounding to whole
    // points removes the small error of the division.
    EXPECT_EQ(anchor->origin({640, 480}, visible), (Point{2001, 777}));
    // On a smaller display it lands at the same relative place.
    EXPECT_EQ(anchor->origin({640, 480}, Rect::make(0, 0, 1280, 800)), (Point{187, 266}));

    EXPECT_EQ(encode(centre), R"({"display":"2","x":0.5,"y":0.5})");
    // Decoding keeps fractions outside 0 to 1 as they are; only make() limits them.
    EXPECT_EQ(decode<DeskDisplayAnchor>(R"({"display":"2","x":1.5,"y":-3})"), (DeskDisplayAnchor{"2", 1.5, -3}));
    EXPECT_FALSE(decode<DeskDisplayAnchor>(R"({"display":2,"x":1,"y":1})"));
}

TEST(NotchGeometry, BridgeOverTheNotch)
{
    // A 1512 by 982 screen whose top edge is at y 982 (y up).
    const Rect screen = Rect::make(0, 0, 1512, 982);
    // The strips beside the notch, 32 points high and flush with the top edge: 950 + 32 = 982.
    // Each reaches from its side of the screen to the notch.
    const auto leftArea = [](double maxX) { return Rect::make(0, 950, maxX, 32); };
    const auto rightArea = [](double minX) { return Rect::make(minX, 950, 1512 - minX, 32); };

    const auto notch = NotchGeometry::make(screen, 32, leftArea(660), rightArea(852));
    ASSERT_TRUE(notch);
    EXPECT_EQ(notch->shoulderWidth, 24);
    // The notch spans 660 to 852, which is 192 points. A shoulder of 24 on each side gives a start
    // of 636 and a width of 240.
    EXPECT_EQ(notch->bridge, Rect::make(636, 950, 240, 32));
    EXPECT_EQ(notch->bridge.maxY(), screen.maxY());

    const auto narrow = NotchGeometry::make(screen, 32, leftArea(660), rightArea(1500));
    ASSERT_TRUE(narrow);
    // The right strip is only 12 points wide, so both shoulders shrink to 12 and the bridge stays
    // on the screen and centred on the notch.
    EXPECT_EQ(narrow->shoulderWidth, 12);
    EXPECT_EQ(narrow->bridge, Rect::make(648, 950, 864, 32));

    // With 7 points left on the right there is no room for a usable shoulder, so no bridge is
    // made.
    EXPECT_FALSE(NotchGeometry::make(screen, 32, leftArea(660), rightArea(1505)));
    EXPECT_FALSE(NotchGeometry::make(screen, 0, leftArea(660), rightArea(852)));
    // An inset as high as the screen is no notch, and neither is an inset of zero.
    EXPECT_FALSE(NotchGeometry::make(screen, 982, leftArea(660), rightArea(852)));
    EXPECT_FALSE(NotchGeometry::make(screen, 32, std::nullopt, rightArea(852)));
    EXPECT_FALSE(NotchGeometry::make(screen, 32, leftArea(852), rightArea(660))); // areas overlap

    // A screen above and right of the primary one.
    const Rect second = Rect::make(1512, 982, 1512, 982);
    const auto raised =
        NotchGeometry::make(second, 32, Rect::make(1512, 1932, 660, 32), Rect::make(2364, 1932, 660, 32));
    ASSERT_TRUE(raised);
    // The left strip ends at 1512 + 660 = 2172, less the 24 point shoulder.
    EXPECT_EQ(raised->bridge, Rect::make(2148, 1932, 240, 32));
}

TEST(MonthGrid, LaysOutFebruary2026)
{
    const Date inFebruary = localDate(2026, 2, 14);
    struct Case {
        Qt::DayOfWeek first;
        std::size_t leading;
        std::size_t weeks;
        std::vector<QString> symbols;
    };
    // 1 February 2026 is a Sunday. With Monday first, six blanks and 28 days make 34 cells and so
    // five weeks; with Sunday first the month fills four weeks exactly.
    const std::vector<Case> cases{
        {Qt::Monday, 6, 5, {"M", "T", "W", "T", "F", "S", "S"}},
        {Qt::Sunday, 0, 4, {"S", "M", "T", "W", "T", "F", "S"}},
        {Qt::Saturday, 1, 5, {"S", "S", "M", "T", "W", "T", "F"}},
    };
    for (const auto& c : cases) {
        const MonthGrid grid(inFebruary, berlin(c.first));
        EXPECT_EQ(grid.month, berlin(c.first).startOfDay(QDate(2026, 2, 1)));
        ASSERT_EQ(grid.weeks.size(), c.weeks) << c.first;
        EXPECT_EQ(grid.weekdaySymbols, c.symbols);

        // Flattening the weeks lets one index stand for a cell: day n sits at leading + n - 1, and
        // the cells before and after the month must be empty.
        std::vector<std::optional<Date>> cells;
        for (const auto& week : grid.weeks)
            cells.insert(cells.end(), week.begin(), week.end());
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const bool inMonth = i >= c.leading && i < c.leading + 28;
            ASSERT_EQ(cells[i].has_value(), inMonth) << i;
            if (inMonth) {
                EXPECT_EQ(berlin(c.first).day(*cells[i]), QDate(2026, 2, 1).addDays(static_cast<int>(i - c.leading)));
            }
        }
    }
    EXPECT_EQ(berlin(Qt::Monday).local(MonthGrid(inFebruary, berlin(Qt::Monday)).month).toString(Qt::ISODate),
        "2026-02-01T00:00:00+01:00");
}

TEST(MonthGrid, DaysAreLocalMidnightsAcrossDaylightSaving)
{
    const MonthGrid march(localDate(2026, 3, 31, 23), berlin(Qt::Monday));
    // 1 March 2026 is a Sunday; 31 days; the clocks go forward on the 29th.
    EXPECT_EQ(march.weeks.size(), 6u);
    // Six blanks precede the 1st, so row 4, column 6 is cell 34 and holds day 34 - 6 + 1 = 29.
    const Date the29th = *march.weeks[4][6];
    const Date the30th = *march.weeks[5][0];
    // The 29th lasts 23 hours. Stepping by 24 hours would put the 30th at 01:00 instead of
    // midnight.
    EXPECT_EQ(the30th.since(the29th), 23 * 3600);
    EXPECT_EQ(berlin(Qt::Monday).local(the30th).time(), QTime(0, 0));
    // Cell 37 would be day 32, so it is empty.
    EXPECT_FALSE(march.weeks[5][2]);

    // The month is the one of the local day: 23:30 UTC on 31 January is February in Berlin.
    const MonthGrid february(
        Date::fromQDateTime(QDateTime(QDate(2026, 1, 31), QTime(23, 30), Qt::UTC)), berlin(Qt::Monday));
    EXPECT_EQ(february.weeks.size(), 5u);
}

TEST(DaysProgress, FiguresOfTheDay)
{
    const DaysProgress leapEnd(localDate(2024, 12, 31, 23), berlin(Qt::Monday));
    // The figures are day of month, days in month, day of year and days in year. Today counts as
    // reached, so the last day gives a fraction of 1 and none left.
    EXPECT_EQ(leapEnd, (DaysProgress{31, 31, 366, 366}));
    EXPECT_EQ(leapEnd.yearFraction(), 1.0);
    EXPECT_EQ(leapEnd.monthLeft(), 0);

    const DaysProgress march(localDate(2026, 3, 1, 0), berlin(Qt::Monday));
    // Midnight already belongs to the new day: 31 + 28 + 1 = 60.
    EXPECT_EQ(march, (DaysProgress{1, 31, 60, 365}));
    EXPECT_EQ(march.monthLeft(), 30);

    // The date is read in the calendar's own time zone.
    const Date lateUtc = Date::fromQDateTime(QDateTime(QDate(2026, 2, 28), QTime(23, 30), Qt::UTC));
    // 23:30 UTC on 28 February is 00:30 on 1 March in Berlin, hence day 60 there and day 59 in
    // UTC.
    EXPECT_EQ(DaysProgress(lateUtc, berlin(Qt::Monday)).dayOfYear, 60);
    EXPECT_EQ(DaysProgress(lateUtc, CalendarContext::with(QTimeZone("UTC"), QLocale::c())).dayOfYear, 59);
}
