// Dates formatted by skeleton in the calendar's locale and zone, by formatters kept between calls.
#include "shared/TileDates.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace vesk;

TEST(TileDates, OneMomentAskedInTurnIsFormattedForEachZoneAndLocale)
{
    // A formatter keeps its zone and its last answer: asking again for the same moment in another
    // zone, or for another moment, must still give that zone's and that moment's text.
    const Date moment = Date::fromQDateTime(QDateTime(QDate(2024, 1, 14), QTime(23, 45), QTimeZone::utc()));
    const auto in = [](const char* zone, const char* locale) {
        return CalendarContext::with(QTimeZone(zone), QLocale(QString::fromLatin1(locale)));
    };
    const struct {
        Date date;
        CalendarContext calendar;
        const char* skeleton;
        const char* text;
    } cases[] = {
        {moment, in("America/Los_Angeles", "en_US"), "jmm", "3:45 PM"},
        {moment, in("Europe/Berlin", "en_US"), "jmm", "12:45 AM"},
        {moment, in("America/Los_Angeles", "en_US"), "jmm", "3:45 PM"},
        {moment.adding(60), in("America/Los_Angeles", "en_US"), "jmm", "3:46 PM"},
        {moment, in("Europe/Berlin", "de_DE"), "jmm", "00:45"},
        {moment, in("Europe/Berlin", "de_DE"), "EEEdMMM", "Mo., 15. Jan."},
        {moment, in("America/Los_Angeles", "en_US"), "EEEdMMM", "Sun, Jan 14"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            TileDates::format(c.date, c.skeleton, c.calendar).replace(QChar(0x202F), u' '), QString::fromUtf8(c.text))
            << c.skeleton << " " << c.calendar.timeZone.id().constData();
    }
}
