/*
 * Checks how weather codes become titles and symbols, how places and reports survive a trip
 * through JSON, and how server answers turn into records. No test here opens a connection or reads
 * a clock: bodies are built as text and the current moment is passed in as a Date. Two helpers
 * assemble forecast bodies from comma-separated series, so a test can bend one array or fragment
 * and leave the rest valid. The decoding tests rest on one contract: a text is taken whole or
 * refused whole, as an empty optional.
 */
#include "app/services/weather/WeatherAnswers.h"
#include "app/services/weather/WeatherRecords.h"

#include <gtest/gtest.h>

using namespace vesk;

namespace {

TEST(WeatherCode, TitlesAndSymbolsByDayAndNight)
{
    struct Case {
        std::int64_t code;
        const char* title;
        const char* day;
        const char* night;
    };
    // The rows sit mostly at the edges of code groups, such as 66 against 67, where rain turns
    // heavy. The last three are codes outside the known set, which get a dash and the same symbol
    // by day and night.
    const Case cases[] = {
        {0, "Clear", "sun.max.fill", "moon.stars.fill"},
        {2, "Partly cloudy", "cloud.sun.fill", "cloud.moon.fill"},
        {3, "Overcast", "cloud.fill", "cloud.fill"},
        {48, "Fog", "cloud.fog.fill", "cloud.fog.fill"},
        {51, "Drizzle", "cloud.drizzle.fill", "cloud.drizzle.fill"},
        {57, "Drizzle", "cloud.drizzle.fill", "cloud.drizzle.fill"},
        {63, "Rain", "cloud.sun.rain.fill", "cloud.moon.rain.fill"},
        {66, "Rain", "cloud.sun.rain.fill", "cloud.moon.rain.fill"},
        {67, "Heavy rain", "cloud.sun.rain.fill", "cloud.moon.rain.fill"},
        {77, "Snow", "cloud.snow.fill", "cloud.snow.fill"},
        {81, "Showers", "cloud.sun.rain.fill", "cloud.moon.rain.fill"},
        {82, "Heavy showers", "cloud.sun.rain.fill", "cloud.moon.rain.fill"},
        {86, "Snow showers", "cloud.snow.fill", "cloud.snow.fill"},
        {95, "Thunderstorm", "cloud.bolt.rain.fill", "cloud.bolt.rain.fill"},
        {96, "Thunderstorm, hail", "cloud.bolt.rain.fill", "cloud.bolt.rain.fill"},
        {99, "Thunderstorm, hail", "cloud.bolt.rain.fill", "cloud.bolt.rain.fill"},
        {4, "\u2014", "cloud.sun", "cloud.sun"},
        {-1, "\u2014", "cloud.sun", "cloud.sun"},
        {100, "\u2014", "cloud.sun", "cloud.sun"},
    };
    for (const Case& c : cases) {
        // The EXPECT checks carry on after a failure, so the trace is what ties a message to its
        // code.
        SCOPED_TRACE(c.code);
        // Titles need UTF-8 because of the dash; the symbol names are plain ASCII, so Latin-1 is
        // enough for them.
        EXPECT_EQ(WeatherCode::title(c.code), QString::fromUtf8(c.title));
        EXPECT_EQ(WeatherCode::symbol(c.code, true), QString::fromLatin1(c.day));
        EXPECT_EQ(WeatherCode::symbol(c.code, false), QString::fromLatin1(c.night));
    }
}

TEST(WeatherPlace, IdIsEachCoordinateInItsShortestRoundTripForm)
{
    // Whole numbers keep a ".0", negative zero keeps its sign, and 0.1 + 0.2 needs all 17 digits
    // to read back as the same double. Since the id is text, 0.0 and -0.0 give different ids.
    const std::pair<WeatherPlace, const char*> cases[] = {
        {{"Madrid", "", 40, -3.5}, "40.0,-3.5"},
        {{"SF", "", 37.77493, -122.41942}, "37.77493,-122.41942"},
        {{"Zero", "", 0, -0.0}, "0.0,-0.0"},
        {{"Third", "", 0.1 + 0.2, 1e-7}, "0.30000000000000004,1e-07"},
    };
    for (const auto& [place, id] : cases)
        EXPECT_EQ(place.id(), QString::fromLatin1(id));
}

TEST(WeatherRecords, JsonRoundTripsAndRefusesAnyMissingOrMistypedKey)
{
    // The quarter second is exact in binary, so plain equality can show that fractions of a second
    // survive.
    const WeatherReport report{Date::fromReference(700'000'000.25), 21.4, 2, true, 25, 14,
        {{Date::fromReference(700'003'600), 20.5, 3, false}, {Date::fromReference(700'007'200), 19, 61, false}}};
    EXPECT_EQ(decode<WeatherReport>(encode(report)), report);
    const WeatherReport empty{Date::fromReference(1), 0, 0, false, 0, 0, {}};
    // An empty list has to be written out as [], because a report without the "hours" key is
    // refused below.
    EXPECT_TRUE(encode(empty).contains("\"hours\":[]"));
    EXPECT_EQ(decode<WeatherReport>(encode(empty)), empty);
    const WeatherPlace place{"Athens", "Attica, Greece", 37.98, 23.72};
    EXPECT_EQ(decode<WeatherPlace>(encode(place)), place);

    // Each text breaks one rule: a missing key, a number for a boolean, a fractional code, a null,
    // an incomplete hour, and text after the closing brace.
    const char* refused[] = {
        R"({"fetched":1,"temperature":1,"code":1,"isDay":true,"high":1,"low":1})",
        R"({"fetched":1,"temperature":1,"code":1,"isDay":1,"high":1,"low":1,"hours":[]})",
        R"({"fetched":1,"temperature":1,"code":1.5,"isDay":true,"high":1,"low":1,"hours":[]})",
        R"({"fetched":1,"temperature":1,"code":1,"isDay":true,"high":1,"low":null,"hours":[]})",
        R"({"fetched":1,"temperature":1,"code":1,"isDay":true,"high":1,"low":1,"hours":[{"time":1}]})",
        R"({"fetched":1,"temperature":1,"code":1,"isDay":true,"high":1,"low":1,"hours":[]}trailing)",
    };
    for (const char* text : refused)
        EXPECT_FALSE(decode<WeatherReport>(QByteArray(text))) << text;
    // The absent key is "area": a place without an area must store an empty string instead of
    // leaving it out.
    EXPECT_FALSE(decode<WeatherPlace>(QByteArray(R"({"name":"A","latitude":1,"longitude":2})")));
    // Unknown keys are ignored, so a stored report may carry more than this reader knows.
    EXPECT_TRUE(decode<WeatherReport>(
        QByteArray(R"({"fetched":1,"temperature":1,"code":1,"isDay":true,"high":1,"low":1,"hours":[],"extra":0})")));
}

// Temperatures and codes have 48 entries whatever the caller passes, so the shorter of times and
// days decides how many hours count. The arguments are pasted in as raw JSON, which lets a test
// plant a wrong type or drop a key.
QByteArray forecast(const QByteArray& times, const QByteArray& days, const QByteArray& current = R"("is_day":1)",
    const QByteArray& daily = R"("temperature_2m_max":[25.5],"temperature_2m_min":[12])")
{
    QByteArray temperatures, codes;
    for (int i = 0; i < 48; ++i) {
        // Entry i has the temperature 10 + i, so a reading tells which entry it came from: 14 is
        // entry 4.
        temperatures += (i ? "," : "") + QByteArray::number(10 + i);
        codes += (i ? "," : "") + QByteArray::number(i % 4);
    }
    return R"({"latitude":37.8,"current":{"temperature_2m":21.4,"weather_code":2,)" + current + R"(},"daily":{)" + daily
        + R"(},"hourly":{"time":[)" + times + R"(],"temperature_2m":[)" + temperatures + R"(],"weather_code":[)" + codes
        + R"(],"is_day":[)" + days + "]}}";
}

// With ones set, start and step are ignored and the flags run 1,0,1,0. Otherwise the 'f' format
// with no decimals matters: the default six significant digits would turn 1800003600 into 1.8e+09
// and lose the hours.
QByteArray series(int count, double start, double step, bool ones = false)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += (i ? "," : "") + (ones ? QByteArray(i % 2 ? "0" : "1") : QByteArray::number(start + i * step, 'f', 0));
    return out;
}

TEST(WeatherAnswers, AForecastKeepsTheNextTwelveHoursAfterNowFromTheShortestArrays)
{
    const double start = 1'800'000'000; // unix seconds
    const Date now = Date::fromUnix(start + 3600 * 3);
    // 48 times against 47 day flags: only the first 47 entries count.
    const auto report = WeatherAnswers::report(forecast(series(48, start, 3600), series(47, 0, 0, true)), now);
    ASSERT_TRUE(report);
    // The fetch time is the moment passed in, not a time from the body.
    EXPECT_EQ(report->fetched, now);
    EXPECT_DOUBLE_EQ(report->temperature, 21.4);
    EXPECT_EQ(report->code, 2);
    EXPECT_TRUE(report->isDay);
    EXPECT_DOUBLE_EQ(report->high, 25.5);
    EXPECT_DOUBLE_EQ(report->low, 12);
    ASSERT_EQ(report->hours.size(), 12u);
    // The hour starting exactly now is dropped.
    EXPECT_EQ(report->hours.front().time, Date::fromUnix(start + 3600 * 4));
    // Entry 3 starts at now, so entry 4 comes first: 10 + 4 degrees, with an even index and so a
    // day flag of 1. Entry 5 follows with 0.
    EXPECT_DOUBLE_EQ(report->hours.front().temperature, 14);
    EXPECT_EQ(report->hours.front().isDay, true);
    EXPECT_EQ(report->hours[1].isDay, false);

    const auto late = WeatherAnswers::report(
        forecast(series(48, start, 3600), series(47, 0, 0, true)), Date::fromUnix(start + 3600 * 40));
    ASSERT_TRUE(late);
    EXPECT_EQ(late->hours.size(), 6u) << "hours 41 to 46 of the 47 that count";

    // Both hours lie before now, so none is kept. With the daily arrays empty, high and low fall
    // back to the current 21.4.
    const auto emptyDaily = WeatherAnswers::report(
        forecast(series(2, start, 3600), "1,1", R"("is_day":2)", R"("temperature_2m_max":[],"temperature_2m_min":[])"),
        now);
    ASSERT_TRUE(emptyDaily);
    EXPECT_DOUBLE_EQ(emptyDaily->high, 21.4);
    EXPECT_DOUBLE_EQ(emptyDaily->low, 21.4);
    EXPECT_FALSE(emptyDaily->isDay) << "an is_day of 2 is night";

    // In order: a boolean and a fraction where a whole number is due, a null inside an hourly
    // array, a missing minimum, an empty current object, a wrong root and plain text.
    const QByteArray refused[] = {
        forecast(series(2, start, 3600), "1,1", R"("is_day":true)"),
        forecast(series(2, start, 3600), "1,1", R"("is_day":1.5)"),
        forecast(series(2, start, 3600), "1,null"),
        forecast(series(2, start, 3600), "1,1", R"("is_day":1)", R"("temperature_2m_max":[1])"),
        R"({"current":{}})",
        "[]",
        "not json",
    };
    for (const QByteArray& body : refused)
        EXPECT_FALSE(WeatherAnswers::report(body, now)) << body.left(200).toStdString();
}

TEST(WeatherAnswers, PlacesTakeTheirAreaFromRegionAndCountryAndOneBadResultFailsThemAll)
{
    // The area joins region and country with a comma and skips a part that is empty or absent, so
    // no stray comma is left.
    const auto found = WeatherAnswers::places(
        R"({"results":[{"name":"Athens","latitude":37.98,"longitude":23.72,"admin1":"Attica","country":"Greece"},)"
        R"({"name":"Patra","latitude":38.2,"longitude":21.7,"admin1":"","country":"Greece"},)"
        R"({"name":"Nowhere","latitude":0,"longitude":0},)"
        R"({"name":"Ohio","latitude":40,"longitude":-83,"admin1":"Ohio"}]})");
    ASSERT_TRUE(found);
    ASSERT_EQ(found->size(), 4u);
    EXPECT_EQ((*found)[0].area, QStringLiteral("Attica, Greece"));
    EXPECT_EQ((*found)[1].area, QStringLiteral("Greece"));
    EXPECT_EQ((*found)[2].area, QString());
    EXPECT_EQ((*found)[3].area, QStringLiteral("Ohio"));
    // No "results" key means nothing was found. That is an empty list, distinct from the empty
    // optional of a failed read.
    EXPECT_EQ(WeatherAnswers::places(R"({"generationtime_ms":0.5})"), std::vector<WeatherPlace>{});
    // The second entry lacks coordinates, and that costs the first, valid one too.
    EXPECT_FALSE(WeatherAnswers::places(R"({"results":[{"name":"A","latitude":1,"longitude":2},{"name":"B"}]})"));
    EXPECT_FALSE(WeatherAnswers::places(R"({"results":[{"name":5,"latitude":1,"longitude":2}]})"));
    EXPECT_FALSE(WeatherAnswers::places(R"({"results":{}})"));
    EXPECT_FALSE(WeatherAnswers::places("<html>"));
}

TEST(WeatherAnswers, AddressesCarryTheirItemsInOrderWithPlusEncoded)
{
    // Coordinates are rounded to three decimals in the request: 37.77493 becomes 37.775 and
    // -122.41942 becomes -122.419.
    const QUrl forecast = WeatherAnswers::forecastAddress(
        QStringLiteral("api.open-meteo.com"), {QStringLiteral("SF"), {}, 37.77493, -122.41942});
    EXPECT_EQ(forecast.toString(QUrl::FullyEncoded),
        QStringLiteral(
            "https://api.open-meteo.com/v1/forecast?latitude=37.775&longitude=-122.419"
            "&current=temperature_2m%2Cweather_code%2Cis_day&hourly=temperature_2m%2Cweather_code%2Cis_day"
            "&daily=temperature_2m_max%2Ctemperature_2m_min&forecast_days=2&timezone=auto&timeformat=unixtime"));
    // Unencoded, the & would end the name early and a server may read the + as a space. The é goes
    // out as its two UTF-8 bytes.
    const QUrl search = WeatherAnswers::searchAddress(
        QStringLiteral("geocoding-api.open-meteo.com"), QStringLiteral("a+b c&d=é"), QStringLiteral("de"));
    EXPECT_EQ(search.toString(QUrl::FullyEncoded),
        QStringLiteral("https://geocoding-api.open-meteo.com/v1/"
                       "search?name=a%2Bb%20c%26d%3D%C3%A9&count=6&language=de&format=json"));
}

} // namespace
