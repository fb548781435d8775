/*
 * Stores a checkpoint as one JSON object and reads it back, requiring all five parts.
 */
#include "app/desk/DeskCheckpoint.h"

namespace vesk {

void DeskCheckpoint::toJson(json::Object& obj) const
{
    json::put(obj, "arrangement", arrangement);
    json::put(obj, "presets", presets);
    json::put(obj, "memory", memory);
    json::put(obj, "hover", hover);
    json::put(obj, "glances", glances);
}

DeskCheckpoint DeskCheckpoint::fromJson(const json::Object& obj)
{
    // Filled by position, so the order must follow the struct's members; swapped, hover and
    // glances would still compile.
    return DeskCheckpoint{json::req<DeskArrangement>(obj, "arrangement"), json::req<NotchPresets>(obj, "presets"),
        json::req<DeskSceneMemory>(obj, "memory"), json::req<bool>(obj, "hover"), json::req<bool>(obj, "glances")};
}

} // namespace vesk
