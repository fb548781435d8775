// The calendar face: the grid's offset and rows by the calendar's first weekday, the neighbouring
// months, the week strip across a month's end, today's mark per scheme, the events line, the
// midnight entry, and renders.
#include "shared/design/FittedLabel.h"
#include "tests/widget/FaceRender.h"
#include "widget/CompanionFace.h"
#include "widget/FacePiece.h"
#include "widget/VeskEntry.h"

#include <gtest/gtest.h>

using namespace vesk;
using platform::widgets::RenderingMode;
using platform::widgets::WidgetEnvironment;
using platform::widgets::WidgetFamily;

namespace {

// The first weekday is set after the locale has been applied, so it replaces the locale's own
// choice and a test can pair any first day with any language.
CalendarContext calendar(Qt::DayOfWeek first, const char* locale = "en_US")
{
    CalendarContext context = CalendarContext::with(QTimeZone("Europe/Berlin"), QLocale(QString::fromLatin1(locale)));
    context.firstWeekday = first;
    return context;
}

// The snapshot and its calendar day carry the entry's own date, so the reading counts as today's.
// A null reading leaves a snapshot that has no calendar value, which differs from an entry with no
// snapshot at all.
VeskEntry entryOn(QDate day, const CalendarContext& cal, std::optional<InstrumentReading> reading)
{
    VeskEntry entry;
    entry.date = cal.date(day, QTime(10, 30));
    entry.sample = VeskSnapshot(entry.date, {}, {}, {}, {});
    entry.sample->calendar = std::move(reading);
    entry.sample->calendarDay = entry.date;
    return entry;
}

InstrumentReading events(const char* value)
{
    return InstrumentReading{QString::fromUtf8(value), QStringLiteral("Today"), std::nullopt, {}};
}

WidgetEnvironment environment(WidgetFamily family, ColorScheme scheme = ColorScheme::light)
{
    return WidgetEnvironment{family, scheme, RenderingMode::fullColor, true};
}

} // namespace

TEST(CalendarGrid, OffsetAndRowsFollowTheFirstWeekday)
{
    struct Case {
        QDate today;
        Qt::DayOfWeek first;
        int offset, rows;
        const char* header;
    };
    // The offset is the number of days from the week's first day to the month's first, and the
    // rows are offset plus days, divided by 7 and rounded up. August 2021 begins on a Sunday, so
    // with Monday first the offset is 6 and 37 cells need 6 rows. February 2026 also begins on a
    // Sunday: with Sunday first, 0 + 28 fills exactly 4 rows; with Monday first, 6 + 28 = 34 needs
    // 5.
    const Case cases[] = {
        {QDate(2021, 2, 14), Qt::Monday, 0, 4, "M"}, // 28 days from a Monday
        {QDate(2026, 2, 3), Qt::Sunday, 0, 4, "S"},  // 28 days from a Sunday
        {QDate(2026, 2, 3), Qt::Monday, 6, 5, "M"},
        {QDate(2021, 8, 20), Qt::Monday, 6, 6, "M"},  // 31 days from a Sunday, the last weekday
        {QDate(2022, 1, 31), Qt::Sunday, 6, 6, "S"},  // 31 days from a Saturday
        {QDate(2024, 6, 1), Qt::Saturday, 0, 5, "S"}, // 30 days from a Saturday
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString());
        // The second argument chooses between the whole month, as here, and the single week that
        // holds the day.
        const CalendarGrid grid = CalendarGrid::make(c.today, true, calendar(c.first));
        EXPECT_EQ(grid.offset, c.offset);
        EXPECT_EQ(grid.rows, c.rows);
        EXPECT_EQ(grid.start.dayOfWeek(), int(c.first));
        EXPECT_EQ(grid.cell(0, c.offset), QDate(c.today.year(), c.today.month(), 1));
        EXPECT_EQ(grid.weekdays.front(), QString::fromLatin1(c.header));
        // The last row holds the month's last day.
        const QDate last(c.today.year(), c.today.month(), c.today.daysInMonth());
        // Finding the month's last day in the last row proves the row count from both sides: one
        // row fewer would cut the month off, and one more would leave a row without any of its
        // days.
        bool found = false;
        for (int column = 0; column < 7; ++column)
            found = found || grid.cell(c.rows - 1, column) == last;
        EXPECT_TRUE(found);
    }
    // A 31-day month from the last weekday shows only day 1 in its first row.
    const CalendarGrid august = CalendarGrid::make(QDate(2021, 8, 20), true, calendar(Qt::Monday));
    // These six cells are 26 to 31 July; 1 August comes in the seventh column.
    for (int column = 0; column < 6; ++column)
        EXPECT_EQ(august.opacity(august.cell(0, column)), 0) << column;
    EXPECT_EQ(august.opacity(august.cell(0, 6)), 1);
    // The neighbouring months keep their cells, unseen.
    EXPECT_EQ(august.cell(0, 0), QDate(2021, 7, 26));
    EXPECT_EQ(august.opacity(august.cell(5, 6)), 0); // 5 September
}

TEST(CalendarGrid, TheWeekStripShowsAllSevenDaysAcrossAMonthsEnd)
{
    // 31 January 2024 is a Wednesday, so the week from Monday runs from 29 January to 4 February.
    // In the strip the February days are fully opaque, whereas the month grid hides its
    // neighbours' days. With Sunday first the same week starts on 28 January.
    const CalendarGrid week = CalendarGrid::make(QDate(2024, 1, 31), false, calendar(Qt::Monday));
    EXPECT_EQ(week.rows, 1);
    EXPECT_EQ(week.start, QDate(2024, 1, 29));
    for (int column = 0; column < 7; ++column)
        EXPECT_EQ(week.opacity(week.cell(0, column)), 1);
    EXPECT_EQ(week.cell(0, 6), QDate(2024, 2, 4));
    EXPECT_EQ(CalendarGrid::make(QDate(2024, 1, 31), false, calendar(Qt::Sunday)).start, QDate(2024, 1, 28));
}

TEST(CompanionFace, TheEventsLineCountsTodayOrSaysWhatIsMissing)
{
    struct Case {
        InstrumentReading reading;
        const char* small;
        const char* line;
    };
    const QString dash = QStringLiteral("\u2014");
    // The small face shows the value as it stands, and the larger ones add "today". When the value
    // is a dash, both show the reading's note unchanged, with no "today" after it. Zero events is
    // a real count and must not be taken for a missing value.
    const Case cases[] = {
        {events("2 events"), "2 events", "2 events today"},
        {events("0 events"), "0 events", "0 events today"},
        {events("1 event"), "1 event", "1 event today"},
        {InstrumentReading{dash, QStringLiteral("Awaiting snapshot"), std::nullopt, {}}, "Awaiting snapshot",
            "Awaiting snapshot"},
        {InstrumentReading{dash, QStringLiteral("Open Tallowmere to refresh"), std::nullopt, {}},
            "Open Tallowmere to refresh", "Open Tallowmere to refresh"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompanionFace::readingLine(c.reading), QString::fromUtf8(c.small));
        EXPECT_EQ(CompanionFace::attendance(c.reading), QString::fromUtf8(c.line));
    }
    // An entry without a snapshot still draws its day, and says so on every family.
    const CalendarContext cal = calendar(Qt::Monday);
    for (WidgetFamily family : {WidgetFamily::small, WidgetFamily::medium, WidgetFamily::large}) {
        CompanionFace face(Module::calendar, [cal] { return cal; });
        VeskEntry entry = entryOn(QDate(2024, 3, 5), cal, std::nullopt);
        // This takes away the whole snapshot, so the day figure can come only from the entry's
        // date.
        entry.sample.reset();
        test::renderFace(face, entry, environment(family), QStringLiteral("calendar-no-snapshot-") + rawText(family));
        // Small puts the message in its reading label and the other two in the events label, so
        // the family decides which one to check.
        const FittedLabel& line = family == WidgetFamily::small ? face.readingLabel() : face.eventsLabel();
        EXPECT_EQ(line.text(), QStringLiteral("Awaiting snapshot"));
        // isVisibleTo() asks whether the label would show if the face were shown, so the answer
        // does not depend on an open window.
        EXPECT_TRUE(line.isVisibleTo(&face));
        EXPECT_EQ(face.dayFigure().text(), QStringLiteral("5"));
        EXPECT_EQ(face.url(), QUrl(QStringLiteral("telvar-vesk://open/calendar")));
    }
}

TEST(CompanionFace, EachFamilyDrawsItsBlock)
{
    const CalendarContext cal = calendar(Qt::Monday);
    const VeskEntry entry = entryOn(QDate(2024, 3, 5), cal, events("2 events"));
    {
        // Each block makes its own face, so nothing shown or hidden for one family carries over to
        // the next.
        CompanionFace face(Module::calendar, [cal] { return cal; });
        test::renderFace(face, entry, environment(WidgetFamily::small), QStringLiteral("calendar-small"));
        EXPECT_EQ(face.readingLabel().text(), QStringLiteral("2 events"));
        EXPECT_FALSE(face.grid());
        EXPECT_FALSE(face.eventsLabel().isVisibleTo(&face));
        // Labels checked this way are found by object name. Renaming one makes findChild() return
        // null, and the test would then crash instead of reporting a mismatch.
        EXPECT_EQ(
            face.findChild<FittedLabel*>(QStringLiteral("widget-calendar-weekday"))->text(), QStringLiteral("Tuesday"));
    }
    {
        CompanionFace face(Module::calendar, [cal] { return cal; });
        test::renderFace(face, entry, environment(WidgetFamily::medium), QStringLiteral("calendar-medium"));
        // The small face has no grid, so its presence is asserted before it is dereferenced.
        // Medium has a grid for the week, large one for the month.
        ASSERT_TRUE(face.grid());
        EXPECT_FALSE(face.grid()->month);
        EXPECT_EQ(face.findChild<FittedLabel*>(QStringLiteral("widget-calendar-month"))->text(), QStringLiteral("Mar"));
        EXPECT_EQ(face.eventsLabel().text(), QStringLiteral("2 events today"));
        EXPECT_EQ(face.gridPiece().accessibleName(), QStringLiteral("Tuesday, March 5, 2024"));
        // The grid must fit inside the face's own bounds; a block laid out too large would be cut
        // off at the edge.
        EXPECT_TRUE(QRect(QPoint(), face.size()).contains(face.gridRect()));
    }
    {
        CompanionFace face(Module::calendar, [cal] { return cal; });
        test::renderFace(
            face, entry, environment(WidgetFamily::large, ColorScheme::dark), QStringLiteral("calendar-large"));
        ASSERT_TRUE(face.grid());
        EXPECT_TRUE(face.grid()->month);
        EXPECT_EQ(face.monthTitle().text(), QStringLiteral("March 2024"));
        EXPECT_EQ(face.eventsLabel().text(), QStringLiteral("2 events today"));
        EXPECT_TRUE(QRect(QPoint(), face.size()).contains(face.gridRect()));
    }
    // German: the weekday in full, the month title in its own order.
    const CalendarContext german = calendar(Qt::Monday, "de_DE");
    CompanionFace face(Module::calendar, [german] { return german; });
    // The entry was built with the English calendar, but both calendars use the Berlin zone, so it
    // still falls on 5 March.
    test::renderFace(face, entry, environment(WidgetFamily::large), QStringLiteral("calendar-large-de"));
    EXPECT_EQ(face.monthTitle().text(), QStringLiteral("März 2024"));
    EXPECT_EQ(face.grid()->weekdays.front(), QStringLiteral("M"));
}

TEST(CompanionFace, TodayIsBoldOnAnAccentCircleInTheSchemesOwnContrast)
{
    const CalendarContext cal = calendar(Qt::Monday);
    const VeskEntry entry = entryOn(QDate(2024, 3, 5), cal, events("2 events"));
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const QString name = scheme == ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light");
        SCOPED_TRACE(name.toStdString());
        CompanionFace face(Module::calendar, [cal] { return cal; });
        VeskEntry shown = entry;
        // The stored appearance is set to agree with the environment's scheme, so both point to
        // the same palette. The change is made on a copy, which leaves the shared entry as it was
        // for the next scheme.
        shown.sample->appearance = scheme == ColorScheme::dark ? VeskAppearance::dark : VeskAppearance::light;
        const QImage image = test::renderFace(
            face, shown, environment(WidgetFamily::large, scheme), QStringLiteral("calendar-today-") + name);
        const CalendarGrid& grid = *face.grid();
        const QRectF area(face.gridRect());
        // 5 March 2024 is a Tuesday in the first week row after Friday 1 March.
        ASSERT_EQ(grid.cell(1, 1), QDate(2024, 3, 5));
        // The centre is worked out in the grid's own coordinates, from an origin of zero, and then
        // moved by the grid's corner into those of the face.
        const QPointF today = grid.centre(QRectF(QPointF(), area.size()), 1, 1) + area.topLeft();
        const QColor accent = WidgetPalette{scheme, VeskFinish::graphite}.accent();
        // The sample is taken 10.5 points above the centre, where it must still be inside the
        // circle but clear of the figure.
        const QColor ring = test::pixelAt(image, today + QPointF(0, -10.5));
        // The differences of the three channels are added together, so the limit of 20 covers all
        // of them and leaves room for smoothing.
        EXPECT_LT(std::abs(ring.red() - accent.red()) + std::abs(ring.green() - accent.green())
                + std::abs(ring.blue() - accent.blue()),
            20)
            << ring.name().toStdString();
        // The figure: black on the dark scheme's circle, white on the light one's.
        int darkest = 255, lightest = 0;
        // The 121 points around the centre hold both figure and circle, so the figure is judged by
        // the extreme it reaches. Smoothed strokes may not reach pure black or white, hence limits
        // of 40 and 225 instead of 0 and 255.
        for (int dx = -5; dx <= 5; ++dx)
            for (int dy = -5; dy <= 5; ++dy) {
                const int l = test::pixelAt(image, today + QPointF(dx, dy)).lightness();
                darkest = std::min(darkest, l);
                lightest = std::max(lightest, l);
            }
        if (scheme == ColorScheme::dark)
            EXPECT_LT(darkest, 40);
        else
            EXPECT_GT(lightest, 225);
        // Another day has no circle: its cell's edge is the plate.
        const QPointF other = grid.centre(QRectF(QPointF(), area.size()), 2, 3) + area.topLeft();
        // The cell is 14 March: with Monday first the grid starts on 26 February, and row 2,
        // column 3 is 17 days later. It is sampled at the same height above its centre as today's
        // cell, so only the circle can make the difference.
        const QColor plain = test::pixelAt(image, other + QPointF(0, -10.5));
        EXPECT_GT(std::abs(plain.red() - accent.red()) + std::abs(plain.blue() - accent.blue()), 60);
    }
}

TEST(CompanionFace, TheCalendarTimelineTurnsAtMidnight)
{
    const CalendarContext cal = calendar(Qt::Monday);
    // The timeline is built first and turnAtMidnight() then changes it in place. The reading is
    // stamped with the same moment, so it belongs to 5 March in every case below.
    const auto timelineAt = [&](QTime time) {
        const Date now = cal.date(QDate(2024, 3, 5), time);
        VeskSnapshot stored(now, {}, {}, {}, {});
        stored.calendar = events("3 events");
        stored.calendarDay = now;
        auto timeline = VeskEntry::timeline(
            now, std::nullopt, VeskEntry::instruments(), std::nullopt, std::nullopt, std::nullopt, stored);
        VeskEntry::turnAtMidnight(timeline, cal);
        return timeline;
    };
    // 23:50: the reload at 00:05 comes after midnight, so an entry stands at 00:00, the same content.
    const auto late = timelineAt(QTime(23, 50));
    // The three entries are 23:50, midnight and one after it; without a midnight between them
    // there would be two. The assertion also guards the indexing below.
    ASSERT_EQ(late.entries.size(), 3u);
    const Date midnight = cal.startOfDay(QDate(2024, 3, 6));
    EXPECT_EQ(late.entries[1]->date, midnight);
    const auto& turned = dynamic_cast<const VeskEntry&>(*late.entries[1]);
    // The midnight entry has a new date but the same snapshot, so the face can tell that the
    // reading is old only by comparing its day with the entry's.
    EXPECT_EQ(turned.sample, dynamic_cast<const VeskEntry&>(*late.entries[0]).sample);
    // The order must be strict, so the midnight entry is put between the other two and not added
    // at the end.
    EXPECT_LT(late.entries[0]->date, late.entries[1]->date);
    EXPECT_LT(late.entries[1]->date, late.entries[2]->date);
    // The face drawn at that entry shows the new day, and the stale reading says so.
    CompanionFace face(Module::calendar, [cal] { return cal; });
    test::renderFace(face, turned, environment(WidgetFamily::medium));
    EXPECT_EQ(face.dayFigure().text(), QStringLiteral("6"));
    // The stored count belongs to 5 March and the entry to 6 March, so "3 events today" would be
    // untrue; the request to refresh takes its place.
    EXPECT_EQ(face.eventsLabel().text(), QStringLiteral("Open Tallowmere to refresh"));

    // At 23:44 the reload comes first; at noon midnight is far away.
    EXPECT_EQ(timelineAt(QTime(23, 44)).entries.size(), 2u);
    // The reload comes 15 minutes after the start: 23:44 leads to 23:59 and noon to 12:15, both
    // before midnight, so no entry is added.
    EXPECT_EQ(timelineAt(QTime(12, 0)).entries.size(), 2u);
}
