#pragma once

#include "app/pet/CompanionSkin.h"
#include "app/pet/PetWearable.h"

#include <QImage>

namespace vesk::wearables {

// The frame with the accessory drawn over the character's head box or neck line.
QImage apply(PetWearable wearable, const QImage& frame, CompanionSkin skin, bool monochrome);
// The same around an explicit head box and neck line, in grid units with y up.
QImage apply(PetWearable wearable, const QImage& frame, GridBox head, int neck, bool monochrome);

} // namespace vesk::wearables
