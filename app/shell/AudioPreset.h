#pragma once

#include "shared/Json.h"

#include <optional>

namespace vesk {

// The saved volume and mute of one output, kept under the output's uid in "output-presets".
// Deliberately without equality: every assignment of the presets is announced.
struct AudioPreset {
    double volume = 0;
    std::optional<bool> muted;

    void toJson(json::Object& obj) const
    {
        json::put(obj, "volume", volume);
        json::put(obj, "muted", muted);
    }
    static AudioPreset fromJson(const json::Object& obj)
    {
        return {json::req<double>(obj, "volume"), json::opt<bool>(obj, "muted")};
    }
};

} // namespace vesk
