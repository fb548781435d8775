/*
 * Maps a reading to and from a JSON object under the same four keys.
 */
#include "shared/InstrumentReading.h"

namespace vesk {

void InstrumentReading::toJson(json::Object& obj) const
{
    json::put(obj, "value", value);
    json::put(obj, "detail", detail);
    json::put(obj, "fraction", fraction);
    json::put(obj, "notes", notes); // written even when empty
}

InstrumentReading InstrumentReading::fromJson(const json::Object& obj)
{
    // Only fraction is read as optional; the empty list toJson writes keeps the required notes key
    // present.
    return InstrumentReading{
        json::req<QString>(obj, "value"),
        json::req<QString>(obj, "detail"),
        json::opt<double>(obj, "fraction"),
        json::req<std::vector<QString>>(obj, "notes"),
    };
}

} // namespace vesk
