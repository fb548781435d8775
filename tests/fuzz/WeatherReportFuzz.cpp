#include "app/services/weather/WeatherAnswers.h"
#include "tests/fuzz/RoundTrip.h"

#include <cstdlib>

// A forecast answer from the network: no crash, at most twelve hours each after the instant taken
// as now, and a report that can be stored reads back equal.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vesk;
    fuzz::roundTrip<WeatherReport>(data, size);
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const Date now = Date::fromUnix(1'800'000'000);
    const auto report = WeatherAnswers::report(bytes, now);
    if (!report)
        return 0;
    if (report->hours.size() > 12 || report->fetched != now)
        std::abort();
    for (const WeatherHour& hour : report->hours)
        if (!(hour.time > now))
            std::abort();
    try {
        if (decode<WeatherReport>(encode(*report)) != report)
            std::abort();
    } catch (const VeskError&) {
        // A temperature past the double range cannot be stored; the service keeps it in memory.
    }
    return 0;
}
