/*
 * Converts a playback sample to and from JSON; all three keys are read with json::req, and both
 * methods must use the same names.
 */
#include "shared/WidgetPlaybackPosition.h"

namespace vesk {

void WidgetPlaybackPosition::toJson(json::Object& obj) const
{
    json::put(obj, "sampledAt", sampledAt);
    json::put(obj, "elapsed", elapsed);
    json::put(obj, "duration", duration);
}

WidgetPlaybackPosition WidgetPlaybackPosition::fromJson(const json::Object& obj)
{
    return WidgetPlaybackPosition{
        json::req<Date>(obj, "sampledAt"), json::req<double>(obj, "elapsed"), json::req<double>(obj, "duration")};
}

} // namespace vesk
