// The weather service against the test's own https server, which stands in for both public hosts
// through its proxy: no request leaves this machine.
#include "app/services/weather/WeatherService.h"
#include "platform/clock/ManualClock.h"
#include "platform/defaults/Defaults.h"
#include "platform/executor/QueuedExecutor.h"
#include "platform/widgets/SimulatedWidgetCenter.h"

#include "tests/support/TestEnvironment.h"
#include "tests/support/TlsServer.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace vesk {
namespace {

using test::Answer;
using test::TlsServer;

// Both names go to the server's start and to the service's settings, so the two must agree for a
// request to be answered.
const QString forecastHost = QStringLiteral("api.open-meteo.com");
const QString searchHost = QStringLiteral("geocoding-api.open-meteo.com");
// The area is what the region and country in the search answer below join to, and the two decimals
// show the padding to 37.980 in the request.
const WeatherPlace athens{QStringLiteral("Athens"), QStringLiteral("Attica, Greece"), 37.98, 23.72};

// A forecast answer whose hours start at `start` (unix seconds), every hour for a day.
QByteArray forecastBody(double temperature, double start)
{
    QByteArray times, values, codes, days;
    // Hour i has the temperature plus i, while code and day flag stay the same, so the count of
    // hours and the current reading are what tests can tell apart.
    for (int i = 0; i < 24; ++i) {
        const QByteArray sep = i ? "," : "";
        // The cast drops a fraction of a second, so the times are whole numbers.
        times += sep + QByteArray::number(qint64(start) + 3600 * i);
        values += sep + QByteArray::number(temperature + i);
        codes += sep + "2";
        days += sep + "1";
    }
    return R"({"current":{"temperature_2m":)" + QByteArray::number(temperature)
        + R"(,"weather_code":2,"is_day":1},"daily":{"temperature_2m_max":[30],"temperature_2m_min":[10]},)"
          R"("hourly":{"time":[)"
        + times + R"(],"temperature_2m":[)" + values + R"(],"weather_code":[)" + codes + R"(],"is_day":[)" + days
        + "]}}";
}

Answer json(const QByteArray& body)
{
    return test::ok(body, "application/json");
}

// Holds the world around one service: the https server, a network manager that reaches it, stored
// settings in a folder of the test's own, and a clock and an executor that move when the test says
// so. A test sets the server's answer, calls make(), starts something and then waits with
// settle().
class WeatherServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping in SetUp also keeps the test body from running, so no test meets a null network
        // or defaults.
        if (!TlsServer::available())
            GTEST_SKIP() << "no TLS or no openssl";
        ASSERT_TRUE(server.start(
            test::TestEnvironment::current().makeFolder(QStringLiteral("tls")), {forecastHost, searchHost}));
        network = server.manager();
        defaults = platform::defaults::Defaults::isolated(
            test::TestEnvironment::current().makeFolder(QStringLiteral("defaults")));
    }

    // Builds a service over the same defaults, so a second call acts as a restart of the app. It
    // ends the service before it, and a reference from an earlier call must not be used
    // afterwards. The German locale gives Celsius and the search language "de".
    WeatherService& make(QLocale locale = QLocale(QLocale::German, QLocale::Germany))
    {
        // Without this reset the new service would be constructed while the old one still lived,
        // since make_unique runs before the assignment frees the old one.
        service.reset();
        service = std::make_unique<WeatherService>(
            clock, executor, *defaults, widgets, *network, WeatherService::Settings{forecastHost, searchHost, locale});
        return *service;
    }

    // Runs the event loop and the executor until `done` holds.
    bool settle(const std::function<bool()>& done)
    {
        // Answers arrive through the event loop but are decoded on the executor, so both have to
        // run for a read to end. The 15 seconds are real time, unlike the manual clock, and
        // running out returns false.
        return QTest::qWaitFor(
            [&] {
                executor.drain();
                return done();
            },
            15000);
    }

    // Bodies are dated by the manual clock, because that is the clock the service compares their
    // hours with.
    double unixNow() const { return clock.now().unixSeconds(); }

    // Members are destroyed in reverse order, so the service, declared last, goes before the
    // clock, executor, defaults and network handed to it.
    TlsServer server;
    std::unique_ptr<test::TrustingManager> network;
    std::unique_ptr<platform::defaults::Defaults> defaults;
    platform::clock::ManualClock clock;
    platform::executor::QueuedExecutor executor;
    platform::widgets::SimulatedWidgetCenter widgets;
    std::unique_ptr<WeatherService> service;
};

TEST_F(WeatherServiceTest, ChoosingACityFetchesItsForecastOverHttpsAndStoresBoth)
{
    // The first hour began half an hour ago and is dropped as past. Of the 23 that follow, the
    // report keeps 12.
    server.answers["/v1/forecast"] = json(forecastBody(21.4, unixNow() - 1800));
    WeatherService& weather = make();
    EXPECT_FALSE(weather.reading());
    weather.choose(athens);
    // The service is busy as soon as choose() returns, before the event loop has run.
    EXPECT_TRUE(weather.busy());
    ASSERT_TRUE(settle([&] { return !weather.busy(); }));

    ASSERT_TRUE(weather.report());
    // The clock has not moved since the choice, so equality is exact.
    EXPECT_EQ(weather.report()->fetched, clock.now());
    EXPECT_EQ(weather.report()->hours.size(), 12u);
    EXPECT_EQ(weather.message(), std::nullopt);
    ASSERT_TRUE(weather.reading());
    EXPECT_EQ(weather.reading()->value, QStringLiteral("21°"));
    EXPECT_EQ(weather.reading()->detail, QStringLiteral("Athens · Partly cloudy"));
    EXPECT_EQ(weather.reading()->notes, std::vector<QString>{QStringLiteral("cloud.sun.fill")});
    // Choosing and fetching together ask for one widget reload, not two.
    EXPECT_EQ(widgets.requests(), QStringList{WeatherService::widgetKind});

    ASSERT_EQ(server.fetched.size(), 1);
    EXPECT_EQ(server.fetched.front(),
        "api.open-meteo.com /v1/forecast?latitude=37.980&longitude=23.720"
        "&current=temperature_2m%2Cweather_code%2Cis_day&hourly=temperature_2m%2Cweather_code%2Cis_day"
        "&daily=temperature_2m_max%2Ctemperature_2m_min&forecast_days=2&timezone=auto&timeformat=unixtime");
    // The line breaks on both sides make this match the whole header line, with nothing before or
    // after the name.
    EXPECT_TRUE(server.requests.front().contains("\r\nUser-Agent: Tallowmere\r\n"));
    ASSERT_FALSE(network->made.isEmpty());
    // The request also carries Qt's own transfer timeout, which counts idle real time; the limit
    // on the whole read is tested further down with the manual clock.
    EXPECT_EQ(network->made.front().transferTimeout(), WeatherService::timeoutMs);

    // A second service on the same settings starts with the city and the report, however old.
    clock.advance(100'000);
    // The age is far beyond the 1800 s of freshness: a stale report is still shown. From here on
    // the reference in weather is dead.
    WeatherService& again = make();
    EXPECT_EQ(again.place(), athens);
    ASSERT_TRUE(again.report());
    EXPECT_EQ(again.report()->temperature, 21.4);
}

TEST_F(WeatherServiceTest, OnlyAnExactOkAnswerUnderTheSizeLimitBecomesAReport)
{
    const QByteArray body = forecastBody(18, unixNow());
    // JSON allows blanks after the value, so padding changes the size and nothing else. A refusal
    // of the longer bodies can then be due to the limit alone.
    QByteArray padded = body + QByteArray(1'999'999 - body.size(), ' ');
    struct Case {
        const char* name;
        Answer answer;
        bool accepted;
    };
    // The limit lies between 1,999,999 and 2,000,000 bytes and holds without an announced length
    // too, so the bytes have to be counted as they come. The 201 row has a perfectly good body and
    // fails on its status; the truncated one promises ten bytes more than it sends. In the last
    // row the closing brace in the pattern limits the change to the current object, as the hourly
    // is_day is followed by an array.
    const Case cases[] = {
        {"200", json(body), true},
        {"1,999,999 bytes", json(padded), true},
        {"1,999,999 bytes unannounced", test::ok(padded, "application/json", false), true},
        {"2,000,000 bytes", json(padded + " "), false},
        {"2,000,000 bytes unannounced", test::ok(padded + " ", "application/json", false), false},
        {"304", {"HTTP/1.1 304 Not Modified\r\nContent-Length: 0", {}}, false},
        {"201", {"HTTP/1.1 201 Created\r\nContent-Length: " + QByteArray::number(body.size()), body}, false},
        {"404", {"HTTP/1.1 404 Not Found\r\nContent-Length: 0", {}}, false},
        {"truncated", {"HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size() + 10), body}, false},
        {"malformed", json("{\"current\":"), false},
        {"is_day true", json(QByteArray(body).replace("\"is_day\":1}", "\"is_day\":true}")), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A service loads what is stored when it starts, so a report accepted in the previous row
        // would otherwise make the next one look accepted.
        defaults->remove(WeatherService::placeKey);
        defaults->remove(WeatherService::reportKey);
        server.answers["/v1/forecast"] = c.answer;
        WeatherService& weather = make();
        weather.choose(athens);
        ASSERT_TRUE(settle([&] { return !weather.busy(); }));
        EXPECT_EQ(weather.report().has_value(), c.accepted);
        // An accepted answer leaves no message; every kind of refusal gives the same one.
        EXPECT_EQ(weather.message(), c.accepted ? std::nullopt : std::optional(WeatherService::unavailable));
    }
}

TEST_F(WeatherServiceTest, FreshnessRefreshesAndTheirCancellation)
{
    server.answers["/v1/forecast"] = json(forecastBody(10, unixNow()));
    WeatherService& weather = make();
    weather.choose(athens);
    ASSERT_TRUE(settle([&] { return !weather.busy(); }));
    ASSERT_EQ(server.requests.size(), 1);

    // The limit belongs to the stale side: at 1799 s the report is fresh, at 1800 s it is read
    // again.
    clock.advance(1799);
    weather.refreshIfNeeded();
    EXPECT_FALSE(weather.busy()) << "fresh for 1800 s";
    clock.advance(1);
    weather.refreshIfNeeded();
    EXPECT_TRUE(weather.busy());
    ASSERT_TRUE(settle([&] { return !weather.busy(); }));
    EXPECT_EQ(server.requests.size(), 2);

    // A report dated ahead of the clock is stale, so a clock set back cannot freeze the forecast.
    clock.setWall(clock.now().adding(-7200));
    // The report is now dated two hours ahead. A test of age alone would see -7200 s, call it
    // fresh and wait more than two hours.
    weather.refreshIfNeeded();
    EXPECT_TRUE(weather.busy());
    ASSERT_TRUE(settle([&] { return !weather.busy(); }));

    // An unforced refresh while one runs is dropped; a forced one supersedes it, and the late
    // answer of the first changes nothing.
    server.requests.clear();
    // Three temperatures tell the answers apart: 10 is the report held, 11 the read to be
    // superseded, 12 the forced one.
    server.answers["/v1/forecast"] = json(forecastBody(11, unixNow()));
    clock.advance(1800);
    weather.refresh();
    // The first answer arrives and waits in the executor for its decoding.
    ASSERT_TRUE(QTest::qWaitFor([&] { return executor.pending() == 1; }, 15000));
    weather.refresh();
    // Still one job: the unforced call neither sent a request nor queued a decoding.
    EXPECT_EQ(executor.pending(), 1u);
    server.answers["/v1/forecast"] = json(forecastBody(12, unixNow()));
    weather.refresh(true);
    executor.drain(); // the superseded answer's decoding ends now
    EXPECT_EQ(weather.report()->temperature, 10) << "a superseded answer changes nothing";
    EXPECT_TRUE(weather.busy());
    ASSERT_TRUE(settle([&] { return !weather.busy(); }));
    // Counted since the clear above: the first read and the forced one, but not the dropped one.
    EXPECT_EQ(server.requests.size(), 2);
    ASSERT_TRUE(weather.report());
    EXPECT_EQ(weather.report()->temperature, 12);

    // A forced refresh that fails keeps the report it had and says so.
    server.answers["/v1/forecast"] = {"HTTP/1.1 500 Oops\r\nContent-Length: 0", {}};
    weather.refresh(true);
    ASSERT_TRUE(settle([&] { return !weather.busy(); }));
    EXPECT_EQ(weather.report()->temperature, 12);
    EXPECT_EQ(weather.message(), WeatherService::unavailable);

    // Choosing removes the stored report at once: a failed read leaves the next start without one.
    weather.choose({QStringLiteral("Oslo"), QStringLiteral("Norway"), 59.91, 10.75});
    EXPECT_FALSE(defaults->contains(WeatherService::reportKey));
    ASSERT_TRUE(settle([&] { return !weather.busy(); }));
    WeatherService& again = make();
    EXPECT_EQ(again.place()->name, QStringLiteral("Oslo"));
    EXPECT_FALSE(again.report());
}

TEST_F(WeatherServiceTest, SearchesWaitForAStableTextAndTellFailuresFromEmptyAnswers)
{
    WeatherService& weather = make(QLocale(QLocale::German, QLocale::Germany));
    server.answers["/v1/search"] = json(
        R"({"results":[{"name":"Athens","latitude":37.98,"longitude":23.72,"admin1":"Attica","country":"Greece"}]})");

    // The text is trimmed before it is measured, which leaves one letter; a search needs two.
    weather.search(QStringLiteral("  a "));
    EXPECT_FALSE(weather.searching());
    clock.advance(1);
    // searching() is true from the keystroke on, although the request waits for the pause to end.
    weather.search(QStringLiteral("At"));
    EXPECT_TRUE(weather.searching());
    clock.advance(0.2);
    // Each new text restarts the 0.3 s pause. At the next check 0.49 s have passed since "At" but
    // 0.29 s since this text, so a pause counted from the first would already have sent a request.
    weather.search(QStringLiteral("Ath+ens b"));
    clock.advance(0.29);
    // The event loop runs for a moment in real time, so a request sent too early would have
    // reached the server by now.
    QTest::qWait(50);
    EXPECT_TRUE(server.fetched.isEmpty());
    clock.advance(0.01);
    ASSERT_TRUE(settle([&] { return !weather.searching(); }));
    ASSERT_EQ(server.fetched.size(), 1) << "one request for two searches within 0.3 s";
    EXPECT_EQ(server.fetched.front(),
        "geocoding-api.open-meteo.com /v1/search?name=Ath%2Bens%20b&count=6&language=de&format=json");
    ASSERT_EQ(weather.results().size(), 1u);
    EXPECT_EQ(weather.results().front().area, QStringLiteral("Attica, Greece"));
    EXPECT_EQ(weather.message(), std::nullopt);

    // An answer without "results" is a successful search that found nothing, so the message names
    // the text.
    server.answers["/v1/search"] = json(R"({"generationtime_ms":0.4})");
    weather.search(QStringLiteral("Xyzzy"));
    clock.advance(0.3);
    ASSERT_TRUE(settle([&] { return !weather.searching(); }));
    EXPECT_TRUE(weather.results().empty());
    EXPECT_EQ(weather.message(), QStringLiteral("No city found for “Xyzzy”."));

    // The same text now fails at the server, and the message must change: saying that no city was
    // found would be untrue.
    server.answers["/v1/search"] = {"HTTP/1.1 503 Busy\r\nContent-Length: 0", {}};
    weather.search(QStringLiteral("Xyzzy"));
    clock.advance(0.3);
    ASSERT_TRUE(settle([&] { return !weather.searching(); }));
    EXPECT_EQ(weather.message(), WeatherService::unavailable) << "offline is not a missing city";

    // A short text clears the results without a request and leaves the message.
    weather.search(QStringLiteral("x"));
    EXPECT_TRUE(weather.results().empty());
    EXPECT_EQ(weather.message(), WeatherService::unavailable);
}

TEST_F(WeatherServiceTest, ADrippingServerIsGivenFifteenSecondsFromTheStart)
{
    // One byte every 50 ms keeps an idle timer from ever firing and would take half a minute.
    Answer drip = json(forecastBody(20, unixNow()));
    // The server's drip runs in real time while the service's limit follows the manual clock, so
    // the test reaches 15 s without waiting for them.
    drip.dripMs = 50;
    server.answers["/v1/forecast"] = drip;
    server.answers["/v1/search"] = drip;
    WeatherService& weather = make();

    weather.choose(athens);
    // Bytes must be flowing before the clock moves, so that the limit ends a transfer under way
    // and not a connection still being made.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.dripped >= 2; }, 15000));
    clock.advance(14.9);
    // Two more bytes after 14.9 s show that the transfer goes on; at 15 s it ends, although bytes
    // keep coming.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.dripped >= 4; }, 15000));
    EXPECT_TRUE(weather.busy());
    clock.advance(0.1);
    ASSERT_TRUE(settle([&] { return !weather.busy(); }));
    EXPECT_FALSE(weather.report());
    EXPECT_EQ(weather.message(), WeatherService::unavailable);

    weather.search(QStringLiteral("Athens"));
    // The search is sent once its pause is over, and its 15 s count from there, not from the
    // typing.
    clock.advance(WeatherService::searchPause);
    // The server's count runs on from the forecast, so progress is measured from here.
    const int before = server.dripped;
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.dripped >= before + 2; }, 15000));
    clock.advance(14.9);
    EXPECT_TRUE(weather.searching());
    clock.advance(0.1);
    ASSERT_TRUE(settle([&] { return !weather.searching(); }));
    EXPECT_TRUE(weather.results().empty());
    EXPECT_EQ(weather.message(), WeatherService::unavailable);
    // One forecast and one search: running out of time does not lead to a second try.
    EXPECT_EQ(server.fetched.size(), 2);
}

TEST_F(WeatherServiceTest, AfterAFailedForecastUnforcedRefreshesBackOff)
{
    server.answers["/v1/forecast"] = json("junk");
    WeatherService& weather = make();
    weather.choose(athens);
    ASSERT_TRUE(settle([&] { return !weather.busy(); }));
    ASSERT_EQ(weather.message(), WeatherService::unavailable);

    // Waits a pause after each failure, then refreshes once.
    const auto refreshesAfter = [&](double pause) {
        const qsizetype asked = server.requests.size();
        clock.advance(pause - 1);
        weather.refreshIfNeeded();
        EXPECT_FALSE(weather.busy()) << "within " << pause << " s";
        clock.advance(1);
        weather.refreshIfNeeded();
        EXPECT_TRUE(weather.busy()) << "after " << pause << " s";
        EXPECT_TRUE(settle([&] { return !weather.busy(); }));
        EXPECT_EQ(server.requests.size(), asked + 1);
    };
    // The pause doubles from 60 s and is capped at 1800 s, the step after 960, where doubling
    // would give 1920.
    for (const double pause : {60, 120, 240, 480, 960, 1800, 1800})
        refreshesAfter(pause);

    // A forced refresh is sent at once and starts the pauses over.
    weather.refresh(true);
    ASSERT_TRUE(settle([&] { return !weather.busy(); }));
    refreshesAfter(60);
    refreshesAfter(120);

    // So does a success.
    server.answers["/v1/forecast"] = json(forecastBody(9, unixNow() + 240));
    refreshesAfter(240);
    ASSERT_TRUE(weather.report());
    EXPECT_EQ(weather.message(), std::nullopt);
    server.answers["/v1/forecast"] = json("junk");
    // After a success the report's freshness holds back unforced refreshes, so it has to run out
    // before a new failure can happen.
    clock.advance(WeatherService::freshFor);
    weather.refreshIfNeeded();
    ASSERT_TRUE(settle([&] { return !weather.busy(); }));
    EXPECT_EQ(weather.message(), WeatherService::unavailable);
    // Had the success not reset the pauses, the one after 240 s would be 480 s.
    refreshesAfter(60);
}

TEST(WeatherServiceSettings, UnitsDefaultsDegreesAndStoredValuesThatDoNotDecode)
{
    platform::clock::ManualClock clock;
    platform::executor::QueuedExecutor executor;
    platform::widgets::SimulatedWidgetCenter widgets;
    QNetworkAccessManager network;
    auto defaults =
        platform::defaults::Defaults::isolated(test::TestEnvironment::current().makeFolder(QStringLiteral("d")));
    // Unlike the fixture's make(), this hands out independent services over the same defaults, so
    // several can live at once. The host names end in .invalid, a domain reserved so that it does
    // not resolve.
    const auto make = [&](QLocale locale) {
        return std::make_unique<WeatherService>(clock, executor, *defaults, widgets, network,
            WeatherService::Settings{QStringLiteral("forecast.invalid"), QStringLiteral("search.invalid"), locale});
    };
    // Nothing is stored yet, so the region decides the unit.
    EXPECT_TRUE(make(QLocale(QLocale::English, QLocale::UnitedStates))->fahrenheit());
    EXPECT_FALSE(make(QLocale(QLocale::German, QLocale::Germany))->fahrenheit());
    EXPECT_EQ(WeatherService::languageCode(QLocale::c()), QStringLiteral("en"));
    EXPECT_EQ(WeatherService::languageCode(QLocale(QLocale::German, QLocale::Germany)), QStringLiteral("de"));

    auto weather = make(QLocale(QLocale::English, QLocale::UnitedStates));
    // 21.5 °C is 70.7 °F, which rounds to 71.
    EXPECT_EQ(weather->degrees(21.5), QStringLiteral("71°"));
    weather->setFahrenheit(false);
    // Halves round away from zero, so 21.5 gives 22 and -0.5 gives -1, while -0.4 gives 0 without
    // a minus sign. Not-a-number and values beyond the 64-bit integer range, about 9.22e18 either
    // way, show a dash; 9.2e18 still fits.
    const std::pair<double, const char*> celsius[] = {{21.5, "22°"}, {-0.4, "0°"}, {-0.5, "-1°"}, {21.4, "21°"},
        {std::nan(""), "—"}, {1e300, "—"}, {-9.3e18, "—"}, {9.2e18, "9200000000000000000°"}};
    for (const auto& [value, text] : celsius)
        EXPECT_EQ(weather->degrees(value), QString::fromUtf8(text)) << value;

    // Setting the unit it has still stores it and reloads the widget, but tells no observer.
    QSignalSpy changed(weather.get(), &WeatherService::fahrenheitChanged);
    widgets.clear();
    weather->setFahrenheit(false);
    EXPECT_EQ(changed.size(), 0);
    EXPECT_EQ(widgets.requests(), QStringList{WeatherService::widgetKind});
    EXPECT_EQ(defaults->boolean(WeatherService::fahrenheitKey), false);
    // The region alone would choose Fahrenheit here; the stored choice outranks it.
    EXPECT_FALSE(make(QLocale(QLocale::English, QLocale::UnitedStates))->fahrenheit()) << "a stored false stays";

    // The night symbol, and a stored report that does not decode reads as absent and is kept aside.
    defaults->setData(WeatherService::placeKey, encode(athens));
    // isDay is a number and the other keys are absent, so decoding must refuse it.
    defaults->setData(WeatherService::reportKey, QByteArray(R"({"fetched":1,"isDay":1})"));
    auto stored = make(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(stored->place(), athens);
    EXPECT_FALSE(stored->report());
    EXPECT_FALSE(stored->reading());
    // The original bytes move to a key of their own, unchanged, so a later report does not
    // overwrite them.
    EXPECT_EQ(defaults->data(WeatherService::reportKey + QStringLiteral("-unreadable")),
        QByteArray(R"({"fetched":1,"isDay":1})"));
    // Code 2 with isDay false gives the moon symbol, so the reading takes day or night from the
    // report, not from the clock.
    defaults->setData(WeatherService::reportKey, encode(WeatherReport{clock.now(), 21.4, 2, false, 25, 12, {}}));
    EXPECT_EQ(make(QLocale(QLocale::German, QLocale::Germany))->reading()->notes,
        std::vector<QString>{QStringLiteral("cloud.moon.fill")});
}

} // namespace
} // namespace vesk
