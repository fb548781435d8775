#pragma once

#include <QDateTime>

#include <chrono>
#include <compare>

namespace vesk {

// A point in time as seconds since 00:00:00 UTC on 1 January 2001, the form the exchange files use.
struct Date {
    static constexpr double unixOffset = 978307200.0;

    double secondsSinceReference = 0;

    static constexpr Date fromReference(double seconds) { return Date{seconds}; }
    static constexpr Date fromUnix(double seconds) { return Date{seconds - unixOffset}; }
    static Date fromQDateTime(const QDateTime& time);
    static Date fromSystem(std::chrono::system_clock::time_point time);
    static Date now();

    constexpr double unixSeconds() const { return secondsSinceReference + unixOffset; }
    QDateTime toQDateTime() const;
    std::chrono::system_clock::time_point toSystem() const;

    constexpr Date adding(double seconds) const { return Date{secondsSinceReference + seconds}; }
    // Seconds from `other` to this date (negative when this one is earlier).
    constexpr double since(Date other) const { return secondsSinceReference - other.secondsSinceReference; }

    friend constexpr auto operator<=>(Date, Date) = default;
};

} // namespace vesk
