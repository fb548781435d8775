/*
 * Checks a DaysLeftTile at chosen dates on a manual clock, through its text getters and through
 * the pixels of a rendered image. Each Shown holds its own host, clock and tile, so a case is set
 * up by its date and flags alone. The drawing checks ask the tile where a dot or the bar lies,
 * scale that place to the image and compare the colour there with the palette. One test advances
 * the clock instead, to see when the tile rebuilds.
 */
#include "app/panel/DaysLeftTile.h"
#include "shared/Json.h"
#include "shared/design/FinishPalette.h"
#include "tests/panel/TileRender.h"

#include <gtest/gtest.h>

using namespace vesk;
using test::at;

namespace {

// The tile is declared last because it is built from the host's window and the clock; it is also
// destroyed before them.
struct Shown {
    test::Host host;
    platform::clock::ManualClock clock;
    DaysLeftTile tile;

    Shown(Date now, bool compact, bool dense, double width = 200, VeskFinish finish = VeskFinish::graphite,
        ColorScheme scheme = ColorScheme::dark)
        : host(finish, scheme), clock(now), tile(clock, compact, dense, &host.window)
    {
        // The width is a minimum: a wider size hint wins, and the height is the hint's own.
        tile.resize(tile.sizeHint().expandedTo(QSize(int(width), 0)));
    }
    QImage image(const QString& name, double scale = 2) { return test::render(tile, name, Qt::black, scale); }
};

} // namespace

TEST(DaysLeftTile, TextsAndLabelForTheDay)
{
    struct Case {
        QDate day;
        const char* left;
        const char* year;
        const char* label;
    };
    // Today is not among the days left but does count for the year, and the percentage is rounded.
    // 19 March leaves 31 - 19 = 12 days. 1 January is 1/365, or 0.27 percent, shown as 0; 2
    // January is 0.55 percent, shown as 1. The label says "1 days" where the text says "1 day".
    const Case cases[] = {
        {{2026, 3, 19}, "12 days left", "21% of 2026", "12 days left this month, 21 percent of the year"},
        {{2026, 3, 30}, "1 day left", "24% of 2026", "1 days left this month, 24 percent of the year"},
        {{2026, 3, 31}, "0 days left", "25% of 2026", "0 days left this month, 25 percent of the year"},
        {{2026, 1, 1}, "30 days left", "0% of 2026", "30 days left this month, 0 percent of the year"},
        {{2026, 1, 2}, "29 days left", "1% of 2026", "29 days left this month, 1 percent of the year"},
        {{2026, 12, 31}, "0 days left", "100% of 2026", "0 days left this month, 100 percent of the year"},
    };
    for (const Case& c : cases) {
        // One minute before midnight in Berlin still belongs to the day.
        Shown shown(test::berlin().date(c.day, QTime(23, 59)), true, false);
        EXPECT_EQ(shown.tile.leftText(), QString::fromUtf8(c.left)) << c.left;
        EXPECT_EQ(shown.tile.yearText(), QString::fromUtf8(c.year)) << c.year;
        EXPECT_EQ(shown.tile.accessibleName(), QString::fromUtf8(c.label));
    }
    Shown march(at(2026, 3, 19, 9), true, false);
    EXPECT_EQ(march.tile.monthText(), QStringLiteral("March"));
    EXPECT_EQ(march.tile.objectName(), QStringLiteral("days-tile-content"));
    // Set after the English checks and before the second tile is built, as that one must pick up
    // German.
    test::UserLocale german(QLocale::German, QLocale::Germany);
    Shown marz(at(2026, 3, 19, 9), true, false);
    EXPECT_EQ(marz.tile.monthText(), QStringLiteral("März"));
}

TEST(DaysLeftTile, OneDotPerDayInSevenColumns)
{
    struct Case {
        QDate day;
        int days;
    };
    const Case cases[] = {{{2026, 2, 10}, 28}, {{2026, 3, 10}, 31}, {{2026, 3, 31}, 31}};
    for (const Case& c : cases) {
        Shown shown(test::berlin().date(c.day, QTime(12, 0)), false, false);
        const QString name = QStringLiteral("days-dots-%1").arg(c.day.toString(Qt::ISODate));
        const QImage image = shown.image(name);
        const QColor later = test::mixed(Finish::secondary(ColorScheme::dark), Qt::black, 0.28);
        // Goes one past the month's end: dotRect() still gives a place for day 32 of March, and
        // the render's black ground must show there.
        for (int day = 1; day <= c.days + 1; ++day) {
            const QRectF dot = shown.tile.dotRect(day);
            const QPoint centre = (dot.center() * 2).toPoint();
            const QColor seen = test::pixel(image, centre.x(), centre.y());
            QColor expected = day < c.day.day() ? Finish::text(ColorScheme::dark)
                : day == c.day.day()            ? activeFill(VeskFinish::graphite, ColorScheme::dark)
                : day <= c.days                 ? later
                                                : QColor(Qt::black); // past the month: no dot
            EXPECT_LE(test::distance(seen, expected), 2) << name.toStdString() << " day " << day;
        }
        // Day 8 starts the second row under day 1.
        EXPECT_EQ(shown.tile.dotRect(8).left(), shown.tile.dotRect(1).left());
        EXPECT_GT(shown.tile.dotRect(8).top(), shown.tile.dotRect(7).bottom());
    }
}

TEST(DaysLeftTile, YearBarFillsTheFractionOfTheYear)
{
    struct Case {
        QDate day;
        double fraction;
    };
    // Today counts as filled, so 1 January is one day and not zero, and 2028 divides by 366. 2
    // July is day 181 + 2 = 183.
    const Case cases[] = {
        {{2026, 1, 1}, 1.0 / 365}, {{2028, 1, 1}, 1.0 / 366}, {{2026, 7, 2}, 183.0 / 365}, {{2026, 12, 31}, 1.0}};
    for (const Case& c : cases) {
        // Wide enough for a 1/365 fill to cover several pixels.
        Shown shown(test::berlin().date(c.day, QTime(8, 0)), false, false, 730);
        const QString name = QStringLiteral("days-bar-%1").arg(c.day.toString(Qt::ISODate));
        const double scale = 4;
        const QImage image = shown.image(name, scale);
        const QRectF bar = shown.tile.barRect();
        const int y = int(bar.center().y() * scale);
        const QColor fill = activeFill(VeskFinish::graphite, ColorScheme::dark);
        // Counts the filled pixels along the bar's middle row. The limit of 40 accepts pixels near
        // the fill colour, and the 1.5 pixels allowed below absorb a blended or rounded edge. A
        // bar 730 wide would have 2 units, or 8 pixels, filled on 1 January.
        int filled = 0;
        for (int x = int(bar.left() * scale); x < int(bar.right() * scale); ++x)
            filled += test::distance(test::pixel(image, x, y), fill) <= 40 ? 1 : 0;
        EXPECT_NEAR(filled, c.fraction * bar.width() * scale, 1.5) << name.toStdString();
    }
}

TEST(DaysLeftTile, DenseLeavesOutTheYear)
{
    const Date now = at(2026, 3, 19, 9);
    for (bool compact : {true, false}) {
        Shown full(now, compact, false);
        Shown dense(now, compact, true);
        EXPECT_TRUE(dense.tile.barRect().isEmpty());
        EXPECT_TRUE(dense.tile.yearText().isEmpty());
        EXPECT_FALSE(full.tile.barRect().isEmpty());
        EXPECT_LT(dense.tile.sizeHint().height(), full.tile.sizeHint().height());
        // The month row ends the tile: its text reaches the bottom edge.
        const QImage image = dense.image(QStringLiteral("days-dense-%1").arg(compact ? "compact" : "full"));
        // Something must be drawn in the lowest 0.6 of the row's font size; empty space left for
        // the missing bar would fail here.
        const double rowFont = DaysLeftTile::metrics(compact, true).rowFont;
        EXPECT_TRUE(test::inked(
            image, QRectF(0, dense.tile.height() - 0.6 * rowFont, dense.tile.width(), 0.6 * rowFont), Qt::black));
    }
}

TEST(DaysLeftTile, RebuildsAtMidnightAndNotBetweenMinutes)
{
    // The tile starts at 23:58:10, ten seconds into a minute. 49 seconds later, at 23:58:59, it
    // must not have rebuilt; the next second brings 23:59:00. A further 60 seconds reach midnight,
    // and 31 March has 0 days left.
    Shown shown(at(2026, 3, 30, 23, 58).adding(10), true, false);
    EXPECT_EQ(shown.tile.leftText(), QStringLiteral("1 day left"));
    for (int i = 0; i < 49; ++i)
        shown.clock.advance(1);
    EXPECT_EQ(shown.tile.shown(), at(2026, 3, 30, 23, 58).adding(10));
    shown.clock.advance(1);
    EXPECT_EQ(shown.tile.shown(), at(2026, 3, 30, 23, 59));
    shown.clock.advance(60);
    EXPECT_EQ(shown.tile.leftText(), QStringLiteral("0 days left"));
    // After several rebuilds one callback is waiting, so each has replaced the one before it.
    EXPECT_EQ(shown.clock.pendingCount(), 1u);
}

TEST(DaysLeftTile, RendersEveryFlagFinishSchemeAndLocale)
{
    test::forEachLook([](const test::Look& look) {
        Shown shown(at(2026, 3, 17, 10), look.compact, look.dense, 200, look.finish, look.scheme);
        const QImage image = shown.image(QStringLiteral("days-") + look.name);
        // Today's dot takes the finish's fill.
        const QPoint today = (shown.tile.dotRect(17).center() * 2).toPoint();
        EXPECT_LE(test::distance(test::pixel(image, today.x(), today.y()), activeFill(look.finish, look.scheme)), 2)
            << look.name.toStdString();
    });
}
