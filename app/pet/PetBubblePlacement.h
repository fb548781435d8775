#pragma once

#include "shared/Geometry.h"

namespace vesk {

// Where a speech bubble of a size goes beside the pet: above it when there is room, else below,
// inside the screen's visible frame, its tail pointing at the pet. Screen points, y up.
struct PetBubblePlacement {
    Rect frame;        // whole points
    bool above = true; // the tail points down at the pet
    double tipX = 0;   // the tail's tip, from the bubble's left edge

    bool operator==(const PetBubblePlacement&) const = default;

    static PetBubblePlacement make(const Rect& pet, const Size& size, const Rect& visible);
};

} // namespace vesk
