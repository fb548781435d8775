/*
 * Turns battery readings into JSON and back under the same keys, with `state` the only one read as
 * required.
 */
#include "shared/Battery.h"

namespace vesk {

void Battery::toJson(json::Object& obj) const
{
    json::put(obj, "percent", percent);
    json::put(obj, "state", state);
    json::put(obj, "minutes", minutes);
    json::put(obj, "cycles", cycles);
    json::put(obj, "health", health);
    json::put(obj, "condition", condition);
}

Battery Battery::fromJson(const json::Object& obj)
{
    // Filled by position: swapping two of the optional ints would still compile and mix up the
    // readings.
    return Battery{
        json::opt<int>(obj, "percent"),
        json::req<QString>(obj, "state"),
        json::opt<int>(obj, "minutes"),
        json::opt<int>(obj, "cycles"),
        json::opt<int>(obj, "health"),
        json::opt<QString>(obj, "condition"),
    };
}

} // namespace vesk
