/*
 * Builds the pictures for one character, either from the letter grids or from the user's artwork,
 * and puts the accessory on them.
 */
#include "app/pet/CompanionFrames.h"

#include "app/pet/CompanionArtwork.h"
#include "app/pet/PetWearables.h"

namespace vesk {

CompanionFrames CompanionFrames::make(
    CompanionSkin skin, const std::optional<QImage>& custom, bool monochrome, PetWearable accessory)
{
    const auto wear = [&](const QImage& frame) { return wearables::apply(accessory, frame, skin, monochrome); };
    CompanionFrames frames;
    if (skin == CompanionSkin::custom && custom) {
        // One picture serves walking, trick and rest alike; the panel brings it to life by
        // squashing it.
        const QImage art = wear(*custom);
        frames.custom = true;
        frames.walk = {art};
        frames.trick = {art};
        frames.rest = art;
        // The face is painted first and the accessory second, so the accessory lies on top.
        frames.hello = wear(artwork::customExpression(*custom, false, monochrome));
        frames.bite = wear(artwork::customExpression(*custom, true, monochrome));
        frames.focus = wearables::apply(PetWearable::headphones, *custom, skin, monochrome);
        return frames;
    }
    // Without artwork the custom character also comes here and is drawn as a sprite.
    const auto pose = [&](int step, CompanionPose p) { return artwork::sprite(skin, step, p, monochrome); };
    const QImage walk0 = pose(0, CompanionPose::walk);
    const QImage trick1 = wear(pose(1, CompanionPose::trick)), trick2 = wear(pose(2, CompanionPose::trick));
    frames.walk = {wear(walk0), wear(pose(1, CompanionPose::walk))};
    // Runs up to step 2 and back down, starting and ending on the standing frame.
    frames.trick = {frames.walk[0], trick1, trick2, trick2, trick1, frames.walk[0]};
    frames.rest = wear(pose(0, CompanionPose::rest));
    frames.hello = wear(pose(0, CompanionPose::hello));
    frames.bite = wear(pose(0, CompanionPose::bite));
    frames.focus = wearables::apply(PetWearable::headphones, walk0, skin, monochrome);
    return frames;
}

} // namespace vesk
