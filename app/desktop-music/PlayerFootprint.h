#pragma once

#include "shared/Geometry.h"
#include "shared/Json.h"

#include <cstdint>

namespace vesk {

// Where the program that shows the player window placed it, in global screen space, and which
// process that is.
struct PlayerFootprint {
    Rect frame;
    std::int32_t pid = 0;

    bool operator==(const PlayerFootprint&) const = default;

    void toJson(json::Object& obj) const
    {
        json::put(obj, "frame", frame);
        json::put(obj, "pid", pid);
    }
    static PlayerFootprint fromJson(const json::Object& obj)
    {
        return {json::req<Rect>(obj, "frame"), json::req<std::int32_t>(obj, "pid")};
    }
};

} // namespace vesk
