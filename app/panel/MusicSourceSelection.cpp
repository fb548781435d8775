/*
 * Converts the selection to and from a JSON object; both directions must keep the same two key
 * names.
 */
#include "app/panel/MusicSourceSelection.h"

namespace vesk {

void MusicSourceSelection::toJson(json::Object& obj) const
{
    json::put(obj, "source", source);
    json::put(obj, "enabled", enabled);
}

MusicSourceSelection MusicSourceSelection::fromJson(const json::Object& obj)
{
    return {json::req<MusicSource>(obj, "source"), json::req<bool>(obj, "enabled")};
}

} // namespace vesk
