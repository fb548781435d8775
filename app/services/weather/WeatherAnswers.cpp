/*
 * Builds the addresses of the forecast and city search requests and turns their JSON answers into
 * records. Both address functions share one encoder, and both decoders first check that the root
 * is an object. Inside a decoder a missing or mistyped member is thrown and caught at the
 * function's end, so the caller gets a full value or nothing. No state is kept between calls, and
 * the current time is passed in rather than read.
 */
#include "app/services/weather/WeatherAnswers.h"

#include <QUrlQuery>

#include <algorithm>

namespace vesk::WeatherAnswers {

namespace {

constexpr std::size_t hoursKept = 12;

QUrl address(const QString& host, const QString& path, const std::vector<std::pair<QString, QString>>& items)
{
    // Each value is encoded whole, "+" included, so a server never reads it as a space.
    QString query;
    for (const auto& [name, value] : items) {
        if (!query.isEmpty())
            query += QLatin1Char('&');
        // The commas in "temperature_2m,weather_code" go out as %2C, and an "&" inside a typed
        // city name cannot start another parameter.
        query += QString::fromLatin1(QUrl::toPercentEncoding(name)) + QLatin1Char('=')
            + QString::fromLatin1(QUrl::toPercentEncoding(value));
    }
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host);
    url.setPath(path);
    url.setQuery(query, QUrl::StrictMode);
    return url;
}

// 40.41678 becomes "40.417" and 52.5 becomes "52.500"; a thousandth of a degree of latitude is
// about 111 metres.
QString threeDigits(double value)
{
    return QString::number(value, 'f', 3); // always a point, whatever the locale
}

// Returns a reference into obj, so the parsed root has to outlive it. Both failures leave through
// json::fail, which must not return: the iterator is dereferenced right after.
const json::Object& member(const json::Object& obj, std::string_view key)
{
    if (!obj.is_object())
        json::fail("not an object");
    const auto it = obj.find(key);
    if (it == obj.end() || !it->is_object())
        json::fail("missing object " + std::string(key));
    return *it;
}

std::optional<json::Value> parsed(const QByteArray& body)
{
    auto value = json::parse(body);
    if (!value || !value->is_object())
        return std::nullopt;
    return value;
}

} // namespace

QUrl forecastAddress(const QString& host, const WeatherPlace& place)
{
    // Two days are asked for because the twelve kept hours can cross midnight: at 23:30 only
    // tomorrow's are left. Times come as Unix seconds, which report hands to Date::fromUnix, so
    // the two must change together.
    return address(host, QStringLiteral("/v1/forecast"),
        {
            {QStringLiteral("latitude"), threeDigits(place.latitude)},
            {QStringLiteral("longitude"), threeDigits(place.longitude)},
            {QStringLiteral("current"), QStringLiteral("temperature_2m,weather_code,is_day")},
            {QStringLiteral("hourly"), QStringLiteral("temperature_2m,weather_code,is_day")},
            {QStringLiteral("daily"), QStringLiteral("temperature_2m_max,temperature_2m_min")},
            {QStringLiteral("forecast_days"), QStringLiteral("2")},
            {QStringLiteral("timezone"), QStringLiteral("auto")},
            {QStringLiteral("timeformat"), QStringLiteral("unixtime")},
        });
}

QUrl searchAddress(const QString& host, const QString& trimmedText, const QString& language)
{
    return address(host, QStringLiteral("/v1/search"),
        {
            {QStringLiteral("name"), trimmedText},
            {QStringLiteral("count"), QStringLiteral("6")},
            {QStringLiteral("language"), language},
            {QStringLiteral("format"), QStringLiteral("json")},
        });
}

std::optional<WeatherReport> report(const QByteArray& body, Date now)
{
    const auto root = parsed(body);
    if (!root)
        return std::nullopt;
    try {
        const json::Object& current = member(*root, "current");
        const json::Object& daily = member(*root, "daily");
        const json::Object& hourly = member(*root, "hourly");
        const double temperature = json::req<double>(current, "temperature_2m");
        const auto code = json::req<std::int64_t>(current, "weather_code");
        const auto isDay = json::req<std::int64_t>(current, "is_day");
        const auto highs = json::req<std::vector<double>>(daily, "temperature_2m_max");
        const auto lows = json::req<std::vector<double>>(daily, "temperature_2m_min");
        const auto times = json::req<std::vector<double>>(hourly, "time");
        const auto temperatures = json::req<std::vector<double>>(hourly, "temperature_2m");
        const auto codes = json::req<std::vector<std::int64_t>>(hourly, "weather_code");
        const auto days = json::req<std::vector<std::int64_t>>(hourly, "is_day");

        // Lengths of 48, 48, 47 and 48 give 47, so each index below is valid in all four arrays.
        const std::size_t n = std::min({times.size(), temperatures.size(), codes.size(), days.size()});
        std::vector<WeatherHour> hours;
        for (std::size_t i = 0; i < n && hours.size() < hoursKept; ++i) {
            const Date time = Date::fromUnix(times[i]);
            // Strictly later, so at exactly 14:00 the 14:00 entry is left out and 15:00 comes
            // first. Skipped entries do not count towards the twelve.
            if (time > now)
                hours.push_back({time, temperatures[i], codes[i], days[i] == 1});
        }
        // An empty daily array is no failure: the current temperature takes the place of the
        // missing high or low.
        return WeatherReport{now, temperature, code, isDay == 1, highs.empty() ? temperature : highs.front(),
            lows.empty() ? temperature : lows.front(), std::move(hours)};
    } catch (const json::DecodeError&) {
        return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<std::vector<WeatherPlace>> places(const QByteArray& body)
{
    const auto root = parsed(body);
    if (!root)
        return std::nullopt;
    try {
        std::vector<WeatherPlace> out;
        const auto it = root->find("results");
        // A missing or null "results" means no match and gives an empty list, while any other
        // non-array gives nothing; the service shows a different message for each.
        if (it == root->end() || it->is_null())
            return out;
        if (!it->is_array())
            return std::nullopt;
        for (const json::Value& result : *it) {
            WeatherPlace place{json::req<QString>(result, "name"), {}, json::req<double>(result, "latitude"),
                json::req<double>(result, "longitude")};
            QStringList area;
            // "Bavaria" and "Germany" give "Bavaria, Germany"; an absent or empty part is skipped,
            // so no separator is left hanging.
            for (const char* key : {"admin1", "country"})
                if (const auto part = json::opt<QString>(result, key); part && !part->isEmpty())
                    area << *part;
            place.area = area.join(QStringLiteral(", "));
            out.push_back(std::move(place));
        }
        return out;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace vesk::WeatherAnswers
