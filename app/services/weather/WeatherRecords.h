#pragma once

#include "shared/Date.h"
#include "shared/Json.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace vesk {

// The chosen city, or one row of a city search.
struct WeatherPlace {
    QString name;
    QString area; // region and country joined by ", "; may be empty
    double latitude = 0;
    double longitude = 0;

    // Both coordinates in their shortest round-trip form, a whole number with ".0": "40.0,-3.5".
    QString id() const;

    bool operator==(const WeatherPlace&) const = default;
    void toJson(json::Object& obj) const;
    static WeatherPlace fromJson(const json::Object& obj);
};

// One hour of the forecast.
struct WeatherHour {
    Date time;
    double temperature = 0; // degrees Celsius
    std::int64_t code = 0;  // WMO weather interpretation code
    bool isDay = false;

    Date id() const { return time; }

    bool operator==(const WeatherHour&) const = default;
    void toJson(json::Object& obj) const;
    static WeatherHour fromJson(const json::Object& obj);
};

// The forecast last fetched for the chosen city; temperatures in degrees Celsius.
struct WeatherReport {
    Date fetched;
    double temperature = 0;
    std::int64_t code = 0;
    bool isDay = false;
    double high = 0;
    double low = 0;
    std::vector<WeatherHour> hours; // at most 12, ascending, each after `fetched`

    bool operator==(const WeatherReport&) const = default;
    void toJson(json::Object& obj) const;
    static WeatherReport fromJson(const json::Object& obj);
};

// Condition titles and symbol names of the WMO codes.
namespace WeatherCode {
QString title(std::int64_t code);
QString symbol(std::int64_t code, bool day);
} // namespace WeatherCode

} // namespace vesk
