/*
 * Builds a month calendar tile at a chosen moment, draws it into an image and reads pixels back to
 * check the grid, the mark on today, the dimming and the title ink. Shown joins a host window, a
 * hand-driven clock and the tile; the tests ask the tile for cell rectangles and look for ink
 * inside them. Tests that set a locale do so before they build the tile. The minute test needs no
 * image: it moves the clock and compares the moment the tile says it shows.
 */
#include "app/panel/MonthTile.h"
#include "shared/Json.h"
#include "shared/design/FinishPalette.h"
#include "tests/panel/TileRender.h"

#include <gtest/gtest.h>

using namespace vesk;
using test::at;

namespace {

// Members are built from top to bottom and destroyed in reverse, so host and clock must stay above
// tile, whose constructor takes both.
struct Shown {
    test::Host host;
    platform::clock::ManualClock clock;
    MonthTile tile;

    Shown(Date now, bool compact, bool dense, VeskFinish finish = VeskFinish::graphite,
        ColorScheme scheme = ColorScheme::dark)
        : host(finish, scheme), clock(now), tile(clock, compact, dense, &host.window)
    {
        // The 0 leaves the height at the tile's own hint, while the width becomes at least 220: a
        // hint of 180 by 150 would give 220 by 150.
        tile.resize(tile.sizeHint().expandedTo(QSize(220, 0)));
    }
    QImage image(const QString& name) { return test::render(tile, name, Qt::black, 2); }
};

} // namespace

TEST(MonthTile, GridStartsOnTheUsersFirstWeekday)
{
    struct Case {
        QLocale::Language language;
        QLocale::Territory territory;
        QDate day;
        int leading; // empty slots before the 1st
        // The fewest rows that hold the empty slots and the days: 6 + 31 = 37 slots need six rows
        // of seven, 0 + 28 need four and 6 + 28 = 34 need five.
        int rows;
    };
    const Case cases[] = {
        // August 2026 starts on a Saturday.
        {QLocale::English, QLocale::UnitedStates, {2026, 8, 12}, 6, 6},
        {QLocale::German, QLocale::Germany, {2026, 8, 12}, 5, 6},
        // February 2026 starts on a Sunday and has 28 days.
        {QLocale::English, QLocale::UnitedStates, {2026, 2, 12}, 0, 4},
        {QLocale::German, QLocale::Germany, {2026, 2, 12}, 6, 5},
    };
    for (const Case& c : cases) {
        test::UserLocale locale(c.language, c.territory);
        Shown shown(test::berlin().date(c.day, QTime(12, 0)), true, false);
        const QString name = QStringLiteral("month-%1-%2").arg(QLocale().name()).arg(c.day.month());
        const QImage image = shown.image(name);
        const MonthTile::Metrics m = MonthTile::metrics(true, false);
        // A month that starts in column 0 has no empty slot, so this loop does not run for it.
        for (int column = 0; column < c.leading; ++column)
            EXPECT_FALSE(test::inked(image, shown.tile.cellRect(0, column), Qt::black)) << name.toStdString() << column;
        EXPECT_TRUE(test::inked(image, shown.tile.cellRect(0, c.leading), Qt::black)) << name.toStdString();
        // Column 0 of the last row must hold a day because the row count is the smallest that
        // fits. With six empty slots, slot 35 holds 35 - 6 + 1 = 30 August.
        EXPECT_TRUE(test::inked(image, shown.tile.cellRect(c.rows - 1, 0), Qt::black)) << name.toStdString();
        // The tile is as tall as its last row.
        EXPECT_NEAR(shown.tile.sizeHint().height(), shown.tile.cellRect(c.rows - 1, 0).bottom(), 1)
            << name.toStdString();
        EXPECT_NEAR(
            shown.tile.cellRect(1, 0).top() - shown.tile.cellRect(0, 0).top(), m.cellHeight + m.gridSpacing, 1e-9);
    }
}

TEST(MonthTile, TodayIsCircledAndEarlierDaysDimmed)
{
    struct Case {
        QDate day;
        int dimmedBefore; // days of the month before today
    };
    // 1 March 2026 is a Sunday: row 0 column 0 in an American calendar, then day n sits at n - 1.
    const Case cases[] = {{{2026, 3, 1}, 0}, {{2026, 3, 17}, 16}, {{2026, 3, 31}, 30}};
    for (VeskFinish finish : {VeskFinish::graphite, VeskFinish::monochrome}) {
        for (const Case& c : cases) {
            Shown shown(test::berlin().date(c.day, QTime(23, 59)), false, false, finish);
            const QString name = QStringLiteral("month-today-%1-%2").arg(rawText(finish)).arg(c.day.day());
            const QImage image = shown.image(name);
            const QColor text = Finish::text(ColorScheme::dark);
            const QColor dimmed = test::mixed(Finish::secondary(ColorScheme::dark), Qt::black, 0.75);
            for (int day = 1; day <= 31; ++day) {
                // Day 17 has index 16, which gives row 2, column 2.
                const QRectF cell = shown.tile.cellRect((day - 1) / 7, (day - 1) % 7);
                if (day == c.day.day()) {
                    // Above the number, inside the circle that reaches past the cell.
                    const MonthTile::Metrics m = MonthTile::metrics(false, false);
                    // The image has two pixels to a tile unit, so the point is doubled before the
                    // pixel is read.
                    const QPointF inside = cell.center() - QPointF(0, 0.42 * m.cell);
                    EXPECT_LE(test::distance(test::pixel(image, int(inside.x() * 2), int(inside.y() * 2)),
                                  activeFill(finish, ColorScheme::dark)),
                        2)
                        << name.toStdString();
                    continue;
                }
                // Smoothed glyph edges seldom reach the exact ink colour, so a day is classed by
                // whichever of the two expected colours is nearer.
                const QColor ink = test::strongestInk(image, cell, Qt::black);
                const bool looksDimmed = test::distance(ink, dimmed) < test::distance(ink, text);
                EXPECT_EQ(looksDimmed, day < c.day.day()) << name.toStdString() << " day " << day;
            }
        }
    }
}

TEST(MonthTile, DenseCountsOnlyWhenCompact)
{
    const Date now = at(2026, 3, 6, 10);
    Shown plain(now, false, false);
    Shown denseAlone(now, false, true);
    EXPECT_FALSE(denseAlone.tile.dense());
    // The two images must match pixel for pixel, so dense without compact may change nothing in
    // the drawing.
    EXPECT_EQ(plain.image(QStringLiteral("month-full")), denseAlone.image(QStringLiteral("month-full-dense")));
    Shown compact(now, true, false);
    Shown dense(now, true, true);
    EXPECT_LT(dense.tile.sizeHint().height(), compact.tile.sizeHint().height());
    EXPECT_LT(compact.tile.sizeHint().height(), plain.tile.sizeHint().height());
}

TEST(MonthTile, LabelsAndTitleFollowTheLocale)
{
    const Date now = at(2026, 3, 6, 10);
    {
        Shown shown(now, true, false);
        EXPECT_EQ(shown.tile.objectName(), QStringLiteral("month-tile-content"));
        EXPECT_EQ(shown.tile.accessibleName(), QStringLiteral("Friday, March 6, 2026"));
    }
    // Declared before the second tile, so the German locale is in place when the tile is built and
    // goes away after it.
    test::UserLocale german(QLocale::German, QLocale::Germany);
    Shown shown(now, true, false);
    EXPECT_EQ(shown.tile.accessibleName(), QStringLiteral("Freitag, 6. März 2026"));
}

TEST(MonthTile, RebuildsOnlyAtEachMinuteStart)
{
    // 23:59:30 on the last day of February; the next minute is the first of March.
    Shown shown(at(2026, 2, 28, 23, 59).adding(30), true, false);
    const Date start = shown.tile.shown();
    EXPECT_EQ(shown.clock.pendingCount(), 1u);
    // This stops at 23:59:59.5, half a second short of the minute, so the tile must still show its
    // starting moment.
    shown.clock.advance(29.5);
    EXPECT_EQ(shown.tile.shown(), start);
    shown.clock.advance(0.5);
    EXPECT_EQ(shown.tile.shown(), at(2026, 3, 1, 0));
    EXPECT_EQ(shown.tile.accessibleName(), QStringLiteral("Sunday, March 1, 2026"));
    // The clock reads 00:00:59.9 here, and the shown moment must still be the minute's start.
    shown.clock.advance(59.9);
    EXPECT_EQ(shown.tile.shown(), at(2026, 3, 1, 0));
    // A wall clock set forward is taken at the armed entry, and the minutes follow it from there.
    shown.clock.setWall(at(2026, 4, 2, 8).adding(30));
    // The entry armed for 60 s after midnight falls due now. By then the new wall time has run on
    // from 08:00:30 to 08:00:30.1, and that is what the tile takes, not a whole minute.
    shown.clock.advance(0.1);
    EXPECT_EQ(shown.tile.shown(), at(2026, 4, 2, 8).adding(30.1));
    EXPECT_EQ(shown.tile.accessibleName(), QStringLiteral("Thursday, April 2, 2026"));
    // 30.1 s and 29.9 s make the full minute, so the tile is back on whole minutes at 08:01.
    shown.clock.advance(29.9);
    EXPECT_EQ(shown.tile.shown(), at(2026, 4, 2, 8, 1));
    // One pending entry, as at the start: rebuilding replaces the timer and does not pile up
    // others.
    EXPECT_EQ(shown.clock.pendingCount(), 1u);
}

TEST(MonthTile, RendersEveryFlagFinishSchemeAndLocale)
{
    test::forEachLook([](const test::Look& look) {
        Shown shown(at(2026, 3, 17, 10), look.compact, look.dense, look.finish, look.scheme);
        const QImage image = shown.image(QStringLiteral("month-") + look.name);
        // The title is drawn in the secondary ink.
        EXPECT_LE(
            test::distance(test::strongestInk(image, QRectF(0, 0, 60, 10), Qt::black), Finish::secondary(look.scheme)),
            4)
            << look.name.toStdString();
    });
}
