#pragma once

#include "shared/Date.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

namespace vesk {

// What a "calendar" argument carries: the time zone, the locale and the first weekday.
struct CalendarContext {
    QTimeZone timeZone;
    QLocale locale;
    Qt::DayOfWeek firstWeekday = Qt::Monday;

    // The user's own: system time zone and locale, first weekday from the locale.
    static CalendarContext current();
    static CalendarContext with(const QTimeZone& zone, const QLocale& locale);

    QDateTime local(Date date) const;
    QDate day(Date date) const;
    Date startOfDay(const QDate& day) const;
    Date date(const QDate& day, const QTime& time) const;

    bool operator==(const CalendarContext& other) const = default;
};

} // namespace vesk
