// The day's turn on the manual clock, in zones whose days are not all 24 hours long.
#include "platform/clock/DayChange.h"
#include "platform/clock/ManualClock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using platform::clock::DayChange;
using platform::clock::ManualClock;
using vesk::CalendarContext;
using vesk::Date;

namespace {

CalendarContext zone(const char* name)
{
    return CalendarContext::with(QTimeZone(name), QLocale(QLocale::English, QLocale::UnitedStates));
}

Date at(const CalendarContext& calendar, QDate day, QTime time)
{
    return calendar.date(day, time);
}

} // namespace

TEST(DayChange, TurnsAtLocalMidnightWhateverTheDaysLength)
{
    struct Case {
        const char* name;
        const char* zone;
        QDate day;
        double hours; // from this day's midnight to the next
    };
    const Case cases[] = {
        {"an ordinary day east of UTC", "Asia/Tokyo", QDate(2026, 6, 10), 24},
        {"an ordinary day west of UTC", "America/New_York", QDate(2026, 6, 10), 24},
        {"the spring day of 23 hours", "Europe/Berlin", QDate(2026, 3, 29), 23},
        {"the autumn day of 25 hours", "Europe/Berlin", QDate(2026, 10, 25), 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CalendarContext calendar = zone(c.zone);
        ManualClock clock(at(calendar, c.day, QTime(0, 0, 1)));
        DayChange change(clock, [&] { return calendar; });
        QSignalSpy turned(&change, &DayChange::dayChanged);
        clock.advance(c.hours * 3600 - 2);
        EXPECT_EQ(turned.count(), 0) << "still " << c.day.toString(Qt::ISODate).toStdString();
        clock.advance(2);
        EXPECT_EQ(turned.count(), 1);
        EXPECT_EQ(calendar.day(clock.now()), c.day.addDays(1));
        // And again a day later: the wait is armed anew each day.
        clock.advance(24 * 3600);
        EXPECT_EQ(turned.count(), 2);
    }
}

TEST(DayChange, TheClockSetOrTheZoneChangedTellsOnceEach)
{
    CalendarContext calendar = zone("Europe/Berlin");
    ManualClock clock(at(calendar, QDate(2026, 6, 10), QTime(23, 0)));
    DayChange change(clock, [&] { return calendar; });
    QSignalSpy turned(&change, &DayChange::dayChanged);

    // Set across midnight by hand: told once, and the old midnight wait no longer fires.
    clock.setWall(at(calendar, QDate(2026, 6, 11), QTime(0, 30)));
    EXPECT_EQ(turned.count(), 1);
    clock.advance(3600);
    EXPECT_EQ(turned.count(), 1);

    // A new zone moves the next midnight with it.
    calendar = zone("America/Los_Angeles");
    clock.changeTimeZone();
    EXPECT_EQ(turned.count(), 2);
    const Date midnight = calendar.startOfDay(calendar.day(clock.now()).addDays(1));
    clock.advance(midnight.since(clock.now()) - 1);
    EXPECT_EQ(turned.count(), 2);
    clock.advance(1);
    EXPECT_EQ(turned.count(), 3);
}

TEST(DayChange, SleepingThroughMidnightTellsOnWaking)
{
    const CalendarContext calendar = zone("Europe/Berlin");
    ManualClock clock(at(calendar, QDate(2026, 6, 10), QTime(23, 50)));
    DayChange change(clock, [&] { return calendar; });
    QSignalSpy turned(&change, &DayChange::dayChanged);
    clock.suspend(8 * 3600);
    EXPECT_EQ(turned.count(), 1);
}
