#pragma once

#include "shared/Date.h"
#include "shared/Json.h"

namespace vesk {

// One sample of a playing position.
struct WidgetPlaybackPosition {
    Date sampledAt;
    double elapsed = 0;  // seconds, at `sampledAt`
    double duration = 0; // seconds

    bool operator==(const WidgetPlaybackPosition&) const = default;

    void toJson(json::Object& obj) const;
    static WidgetPlaybackPosition fromJson(const json::Object& obj);
};

} // namespace vesk
