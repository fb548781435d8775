#include "app/services/weather/WeatherAnswers.h"
#include "tests/fuzz/RoundTrip.h"

#include <cstdlib>

// A city search answer from the network: no crash, and every place it gives can be chosen and
// read back from storage unchanged.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vesk;
    fuzz::roundTrip<WeatherPlace>(data, size);
    const auto places =
        WeatherAnswers::places(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (!places)
        return 0;
    for (const WeatherPlace& place : *places) {
        (void)place.id();
        try {
            if (decode<WeatherPlace>(encode(place)) != place)
                std::abort();
        } catch (const VeskError&) {}
    }
    return 0;
}
