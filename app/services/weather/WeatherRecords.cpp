/*
 * Converts the weather records to and from JSON and maps condition codes to titles and symbol
 * names. The service stores the place and the report in this form between runs, so the writer and
 * reader of a record must agree on every key. The readers require each key they name, and their
 * errors are left to the caller. Code lookups go through one switch that has an answer for every
 * number.
 */
#include "app/services/weather/WeatherRecords.h"

#include <array>
#include <charconv>
#include <string_view>

namespace vesk {

namespace {

// std::to_chars gives the fewest digits that read back as the same double and writes no
// terminator, hence the explicit length. 40 gives "40" and gains ".0", -3.5 stays as it is, and
// 1e+20, "nan" and "inf" are left alone because of their letters.
QString shortest(double value)
{
    // The longest such text has 24 characters, as in -2.2250738585072014e-308, so 32 leave room.
    std::array<char, 32> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    std::string_view text(buffer.data(), error == std::errc() ? static_cast<std::size_t>(end - buffer.data()) : 0);
    QString out = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    // A whole number keeps a fraction, as the platform writes a float into text.
    if (!out.contains(QLatin1Char('.')) && !out.contains(QLatin1Char('e')) && !out.contains(QLatin1Char('n'))
        && !out.contains(QLatin1Char('i')))
        out += QStringLiteral(".0");
    return out;
}

struct Condition {
    const char* title;
    const char* day;
    const char* night;
};

// Code 1 gives "cloud.sun.fill" by day and "cloud.moon.fill" at night; code 3 names the same
// symbol twice because its picture shows neither sun nor moon.
Condition condition(std::int64_t code)
{
    switch (code) {
    case 0:
        return {"Clear", "sun.max.fill", "moon.stars.fill"};
    case 1:
        return {"Mostly clear", "cloud.sun.fill", "cloud.moon.fill"};
    case 2:
        return {"Partly cloudy", "cloud.sun.fill", "cloud.moon.fill"};
    case 3:
        return {"Overcast", "cloud.fill", "cloud.fill"};
    case 45:
    case 48:
        return {"Fog", "cloud.fog.fill", "cloud.fog.fill"};
    case 51:
    case 53:
    case 55:
    case 56:
    case 57:
        return {"Drizzle", "cloud.drizzle.fill", "cloud.drizzle.fill"};
    case 61:
    case 63:
    case 66:
        return {"Rain", "cloud.sun.rain.fill", "cloud.moon.rain.fill"};
    case 65:
    case 67:
        return {"Heavy rain", "cloud.sun.rain.fill", "cloud.moon.rain.fill"};
    case 71:
    case 73:
    case 75:
    case 77:
        return {"Snow", "cloud.snow.fill", "cloud.snow.fill"};
    case 80:
    case 81:
        return {"Showers", "cloud.sun.rain.fill", "cloud.moon.rain.fill"};
    case 82:
        return {"Heavy showers", "cloud.sun.rain.fill", "cloud.moon.rain.fill"};
    case 85:
    case 86:
        return {"Snow showers", "cloud.snow.fill", "cloud.snow.fill"};
    case 95:
        return {"Thunderstorm", "cloud.bolt.rain.fill", "cloud.bolt.rain.fill"};
    case 96:
    case 99:
        return {"Thunderstorm, hail", "cloud.bolt.rain.fill", "cloud.bolt.rain.fill"};
    default:
        // A code not listed above, 4 for instance, gets a dash as its title and one symbol for day
        // and night, so an unknown code is not an error.
        return {"\u2014", "cloud.sun", "cloud.sun"};
    }
}

} // namespace

// Name and area play no part: two places at the same coordinates share an id.
QString WeatherPlace::id() const
{
    return shortest(latitude) + QLatin1Char(',') + shortest(longitude);
}

void WeatherPlace::toJson(json::Object& obj) const
{
    json::put(obj, "name", name);
    json::put(obj, "area", area);
    json::put(obj, "latitude", latitude);
    json::put(obj, "longitude", longitude);
}

// Values are placed by position, so their order must follow the struct's fields; latitude and
// longitude are both double and would swap without a compile error.
WeatherPlace WeatherPlace::fromJson(const json::Object& obj)
{
    return WeatherPlace{json::req<QString>(obj, "name"), json::req<QString>(obj, "area"),
        json::req<double>(obj, "latitude"), json::req<double>(obj, "longitude")};
}

void WeatherHour::toJson(json::Object& obj) const
{
    json::put(obj, "time", time);
    json::put(obj, "temperature", temperature);
    json::put(obj, "code", code);
    json::put(obj, "isDay", isDay);
}

WeatherHour WeatherHour::fromJson(const json::Object& obj)
{
    return WeatherHour{json::req<Date>(obj, "time"), json::req<double>(obj, "temperature"),
        json::req<std::int64_t>(obj, "code"), json::req<bool>(obj, "isDay")};
}

void WeatherReport::toJson(json::Object& obj) const
{
    json::put(obj, "fetched", fetched);
    json::put(obj, "temperature", temperature);
    json::put(obj, "code", code);
    json::put(obj, "isDay", isDay);
    json::put(obj, "high", high);
    json::put(obj, "low", low);
    json::put(obj, "hours", hours); // an empty array when there are none
}

// The same positional rule holds here, above all for the neighbouring high and low. "hours" is
// required, which is why toJson writes it even when empty.
WeatherReport WeatherReport::fromJson(const json::Object& obj)
{
    return WeatherReport{json::req<Date>(obj, "fetched"), json::req<double>(obj, "temperature"),
        json::req<std::int64_t>(obj, "code"), json::req<bool>(obj, "isDay"), json::req<double>(obj, "high"),
        json::req<double>(obj, "low"), json::req<std::vector<WeatherHour>>(obj, "hours")};
}

namespace WeatherCode {

QString title(std::int64_t code)
{
    // The dash title lies outside Latin-1, so titles are read as UTF-8; the symbol names are plain
    // ASCII.
    return QString::fromUtf8(condition(code).title);
}

QString symbol(std::int64_t code, bool day)
{
    const Condition c = condition(code);
    return QString::fromLatin1(day ? c.day : c.night);
}

} // namespace WeatherCode

} // namespace vesk
