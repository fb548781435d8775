#pragma once

#include "app/pet/CompanionSkin.h"
#include "app/pet/PetWearable.h"

#include <QImage>

#include <optional>
#include <vector>

namespace vesk {

// The pictures one character shows: built once per change of character, accessory or finish.
struct CompanionFrames {
    std::vector<QImage> walk;
    std::vector<QImage> trick;
    QImage hello;
    QImage bite;
    QImage rest;
    // The character in headphones, whatever it wears otherwise, for focus sessions.
    QImage focus;
    bool custom = false;

    // `custom` is the grounded artwork, used when the character is the custom one.
    static CompanionFrames make(
        CompanionSkin skin, const std::optional<QImage>& custom, bool monochrome, PetWearable accessory);
};

} // namespace vesk
