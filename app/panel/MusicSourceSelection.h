#pragma once

#include "shared/MusicSource.h"
#include "shared/Json.h"

namespace vesk {

// The chosen player and whether music is switched on, shared by both programs through the Live
// Music store.
struct MusicSourceSelection {
    MusicSource source = MusicSource::appleMusic;
    bool enabled = false;

    bool operator==(const MusicSourceSelection&) const = default;

    void toJson(json::Object& obj) const;
    static MusicSourceSelection fromJson(const json::Object& obj);
};

} // namespace vesk
