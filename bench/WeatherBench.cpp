// One forecast refresh through the local TLS server and its proxy, beside curl fetching the same
// address through the same proxy, and the decoding of a 48-hour forecast answer.
#include "app/services/weather/WeatherAnswers.h"
#include "app/services/weather/WeatherService.h"
#include "bench/OffscreenApplication.h"
#include "platform/clock/ManualClock.h"
#include "platform/defaults/Defaults.h"
#include "platform/executor/QueuedExecutor.h"
#include "platform/widgets/SimulatedWidgetCenter.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TlsServer.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

namespace {

using namespace vesk;

// Builds the answer by hand: the four hourly lists are filled in one loop, so entry i of each
// belongs to the same hour, `start` plus i hours. The current and daily parts are fixed and do not
// follow `start`.
QByteArray forecast48(double start)
{
    QByteArray times, values, codes, days;
    for (int i = 0; i < 48; ++i) {
        const QByteArray sep = i ? "," : "";
        times += sep + QByteArray::number(qint64(start) + 3600 * i);
        // Goes from 12.5 up to 20.9 in steps of 0.7 and begins again at i = 13.
        values += sep + QByteArray::number(12.5 + (i % 13) * 0.7, 'f', 1);
        codes += sep + QByteArray::number(i % 4);
        // Twelve hours of day, then twelve of night: i = 11 gives 1, 12 gives 0 and 24 gives 1
        // again.
        days += sep + (i % 24 < 12 ? "1" : "0");
    }
    return R"({"latitude":37.98,"longitude":23.72,"generationtime_ms":0.05,"utc_offset_seconds":7200,)"
           R"("current":{"time":1,"interval":900,"temperature_2m":21.4,"weather_code":2,"is_day":1},)"
           R"("daily":{"time":[1,2],"temperature_2m_max":[25.5,26.1],"temperature_2m_min":[12.0,13.2]},)"
           R"("hourly":{"time":[)"
        + times + R"(],"temperature_2m":[)" + values + R"(],"weather_code":[)" + codes + R"(],"is_day":[)" + days
        + "]}}";
}

// The TLS server with both hosts, kept for the whole run.
struct Served {
    QTemporaryDir folder;
    test::TlsServer server;
    bool started = false;
    Served()
    {
        bench::offscreenApplication("WeatherBench");
        started = server.start(folder.path(), {QStringLiteral("api.open-meteo.com")});
        server.answers["/v1/forecast"] = test::ok(forecast48(Date::now().unixSeconds()), "application/json");
    }
    static Served& shared()
    {
        // Never deleted, so its destructor does not run while the other statics are torn down at
        // exit.
        static Served* served = new Served;
        return *served;
    }
};

const WeatherPlace athens{QStringLiteral("Athens"), QStringLiteral("Attica, Greece"), 37.98, 23.72};

// Times from refresh(true) until the service is no longer busy, which takes in the network, the
// event loop and the work drained from the executor.
void ForecastRefresh(benchmark::State& state)
{
    Served& served = Served::shared();
    if (!served.started) {
        state.SkipWithError("no TLS server");
        return;
    }
    QTemporaryDir home;
    auto defaults = platform::defaults::Defaults::isolated(home.path());
    platform::clock::ManualClock clock(Date::now());
    platform::executor::QueuedExecutor executor;
    platform::widgets::SimulatedWidgetCenter widgets;
    auto network = served.server.manager();
    WeatherService weather(clock, executor, *defaults, widgets, *network,
        WeatherService::Settings{QStringLiteral("api.open-meteo.com"), QStringLiteral("unused.invalid"),
            QLocale(QLocale::English, QLocale::UnitedStates)});
    weather.choose(athens);
    QEventLoop loop;
    // Replies arrive through the event loop and queued jobs run in drain(), so the two must take
    // turns on this thread until busy() is false.
    const auto wait = [&] {
        while (weather.busy()) {
            loop.processEvents(QEventLoop::WaitForMoreEvents, 50);
            executor.drain();
        }
    };
    // Whatever choose() set going ends here, outside the measured time.
    wait();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        weather.refresh(true);
        wait();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (!weather.report() || weather.message())
            state.SkipWithError("the refresh failed");
    }
}
// One iteration per repetition, so each of the twenty samples has a service, a network manager and
// preferences of its own; the server is shared.
BENCHMARK(ForecastRefresh)->UseManualTime()->Iterations(1)->Repetitions(20)->ReportAggregatesOnly(true);

// The time includes starting the process and its exit, not the transfer alone.
void CurlFetch(benchmark::State& state)
{
    Served& served = Served::shared();
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    if (!served.started || curl.isEmpty()) {
        state.SkipWithError("no TLS server or no curl");
        return;
    }
    const QString address =
        WeatherAnswers::forecastAddress(QStringLiteral("api.open-meteo.com"), athens).toString(QUrl::FullyEncoded);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QProcess process;
        QEventLoop loop;
        // Connected before the start, so that the end of a quick run is not missed.
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        // --fail turns an HTTP error into a non-zero exit code; without it the check below would
        // take an error page for a success. --cacert has curl accept the local server's
        // certificate.
        process.start(curl,
            {QStringLiteral("--silent"), QStringLiteral("--fail"), QStringLiteral("--proxy"),
                QStringLiteral("http://127.0.0.1:%1").arg(served.server.proxyPort()), QStringLiteral("--cacert"),
                served.folder.path() + QStringLiteral("/cert.pem"), QStringLiteral("-A"), QStringLiteral("Tallowmere"),
                QStringLiteral("-o"), QStringLiteral("/dev/null"), address});
        loop.exec();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (process.exitCode() != 0)
            state.SkipWithError("curl failed");
    }
}
BENCHMARK(CurlFetch)->UseManualTime()->Iterations(1)->Repetitions(20)->ReportAggregatesOnly(true);

// The list begins 7200 seconds back, so its 48 entries reach from two hours before now to 45 hours
// after it, and the decoder meets hours that have already passed. Neither the server nor the
// service takes part.
void DecodeForecast48(benchmark::State& state)
{
    const double start = Date::now().unixSeconds() - 7200;
    const QByteArray body = forecast48(start);
    const Date now = Date::now();
    for (auto _ : state) {
        auto report = WeatherAnswers::report(body, now);
        benchmark::DoNotOptimize(report);
    }
}
BENCHMARK(DecodeForecast48)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
