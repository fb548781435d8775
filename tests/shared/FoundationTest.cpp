/*
 * Pins down the basic value types that other code builds on: moments in time, folded text,
 * calendar days in a time zone, and rectangles. The tests need no files or shared state, as they
 * compare results with values worked out by hand. Dates count seconds from the start of 2001, and
 * the calendar tests turn those moments into local days.
 */
#include "shared/CalendarContext.h"
#include "shared/Date.h"
#include "shared/Geometry.h"
#include "shared/Text.h"

#include <gtest/gtest.h>

using namespace vesk;

TEST(Date, ConvertsBetweenReferenceUnixAndQt)
{
    const Date epoch2001 = Date::fromReference(0);
    EXPECT_EQ(epoch2001.toQDateTime(), QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC));
    EXPECT_DOUBLE_EQ(epoch2001.unixSeconds(), 978307200.0);

    // 9485 days after the reference make 819504000 seconds, and 18:30:15.25 adds 66615.25. A
    // quarter second is exact in binary, so the trip through QDateTime's milliseconds loses
    // nothing.
    const QDateTime moment(QDate(2026, 12, 21), QTime(18, 30, 15, 250), Qt::UTC);
    const Date date = Date::fromQDateTime(moment);
    EXPECT_DOUBLE_EQ(date.secondsSinceReference, 819570615.25);
    EXPECT_EQ(date.toQDateTime(), moment);
    EXPECT_NEAR(Date::fromSystem(date.toSystem()).secondsSinceReference, date.secondsSinceReference, 1e-6);
    EXPECT_DOUBLE_EQ(date.adding(10).since(date), 10);
    EXPECT_LT(date, date.adding(0.001));
}

TEST(Text, FoldIgnoresCaseAndDiacritics)
{
    struct Case {
        const char16_t* a;
        const char16_t* b;
        bool equal;
    };
    // Folding can change the length, as ß becomes ss. It drops only marks that can be split from
    // their letter, which is why ø stays different from o.
    const Case cases[] = {
        {u"Café", u"cafe", true}, {u"ÉCOLE", u"école", true}, {u"Straße", u"STRASSE", true},
        {u"Ångström", u"angstrom", true}, {u"Ελληνικά", u"ελληνικα", true}, {u"cafe", u"cafes", false},
        {u"ø", u"o", false}, // a letter of its own, not a mark
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text::fold(QString::fromUtf16(c.a)) == Text::fold(QString::fromUtf16(c.b)), c.equal)
            << QString::fromUtf16(c.a).toStdString() << " vs " << QString::fromUtf16(c.b).toStdString();
    EXPECT_TRUE(Text::foldedContains(QStringLiteral("Spotify — Café del Mar"), QStringLiteral("CAFE DEL")));
    // The emoji is a surrogate pair and must stay whole while the letter after it loses its
    // accent. In the ASCII check below, lowering by 32 one place too far would turn @ into ` and [
    // into {.
    EXPECT_EQ(Text::fold(QString::fromUtf16(u"😀é")), QString::fromUtf16(u"😀e"));
    // Plain ASCII, the letters' neighbours in the table included, and ASCII before other text.
    EXPECT_EQ(Text::fold(QStringLiteral("@AZ[`az{ 09~\t")), QStringLiteral("@az[`az{ 09~\t"));
    EXPECT_EQ(Text::fold(QString::fromUtf16(u"Zoë KEATS")), QStringLiteral("zoe keats"));
}

TEST(CalendarContext, DaysFollowTheContextsTimeZone)
{
    const auto tokyo = CalendarContext::with(QTimeZone("Asia/Tokyo"), QLocale(QLocale::English, QLocale::UnitedStates));
    const auto berlin = CalendarContext::with(QTimeZone("Europe/Berlin"), QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(tokyo.firstWeekday, Qt::Sunday);
    EXPECT_EQ(berlin.firstWeekday, Qt::Monday);

    // 20:00 UTC is already 05:00 on the 29th in Tokyo but 21:00 on the 28th in Berlin, so one
    // moment gives two days.
    const Date lateUtc = Date::fromQDateTime(QDateTime(QDate(2026, 3, 28), QTime(20, 0), Qt::UTC));
    EXPECT_EQ(tokyo.day(lateUtc), QDate(2026, 3, 29));
    EXPECT_EQ(berlin.day(lateUtc), QDate(2026, 3, 28));
    // 29 March 2026, when the clocks move forward in Berlin, has 23 hours.
    EXPECT_DOUBLE_EQ(berlin.startOfDay(QDate(2026, 3, 30)).since(berlin.startOfDay(QDate(2026, 3, 29))), 82800);
    EXPECT_DOUBLE_EQ(berlin.startOfDay(QDate(2026, 3, 29)).since(berlin.startOfDay(QDate(2026, 3, 28))), 86400);
}

TEST(Geometry, RectsAreYUpAndHalfOpen)
{
    const Rect r = Rect::make(10, 20, 100, 50);
    EXPECT_EQ(r.maxY(), 70);
    EXPECT_EQ(r.midX(), 60);
    EXPECT_TRUE(r.contains({10, 20}));
    EXPECT_FALSE(r.contains({110, 20}));
    EXPECT_FALSE(r.contains({10, 70}));
    // The other rectangle starts one unit inside the far corner (110, 70), so they overlap.
    // Starting at x = 110 they merely touch, which does not count.
    EXPECT_TRUE(r.intersects(Rect::make(109, 69, 5, 5)));
    EXPECT_FALSE(r.intersects(Rect::make(110, 20, 5, 5)));
    // The inset applies to both sides: the width loses 2 × 5 and the height 2 × 10, while the
    // origin moves by 5 and 10.
    EXPECT_EQ(r.insetBy(5, 10), Rect::make(15, 30, 90, 30));
    // A negative size still describes the same area.
    EXPECT_EQ(Rect::make(110, 70, -100, -50).minX(), 10);
    EXPECT_EQ(Rect::make(110, 70, -100, -50).height(), 50);
}
