#pragma once

#include "shared/Geometry.h"

#include <QString>

#include <array>
#include <utility>

namespace vesk {

// The pet's character: six drawn ones and the user's own picture.
enum class CompanionSkin { pip, relay, clover, atlas, orion, finn, custom };

constexpr auto vesk_raw_names(CompanionSkin)
{
    return std::array{std::pair{CompanionSkin::pip, "pip"}, std::pair{CompanionSkin::relay, "relay"},
        std::pair{CompanionSkin::clover, "clover"}, std::pair{CompanionSkin::atlas, "atlas"},
        std::pair{CompanionSkin::orion, "orion"}, std::pair{CompanionSkin::finn, "finn"},
        std::pair{CompanionSkin::custom, "custom"}};
}

inline constexpr std::array allSkins{CompanionSkin::pip, CompanionSkin::relay, CompanionSkin::clover,
    CompanionSkin::atlas, CompanionSkin::orion, CompanionSkin::finn, CompanionSkin::custom};

// The pose of one sprite; the walk's beats carry one each.
enum class CompanionPose { walk, trick, rest, hello, bite };

// A grid-unit box, y measured upwards from the frame's bottom edge.
struct GridBox {
    int x = 0, y = 0, width = 0, height = 0;
};

namespace skin {

QString title(CompanionSkin skin);
QString description(CompanionSkin skin);
// The short name of the character's trick.
QString trick(CompanionSkin skin);
// Scales the walking speed and the walk cycle.
double strideFactor(CompanionSkin skin);
// Where notes are eaten, as a unit point with y up from the bottom edge.
Point mouth(CompanionSkin skin);
// In the 28 grid: the head box wearables fit around, and the neck line.
GridBox headBox(CompanionSkin skin);
int neckLine(CompanionSkin skin);

} // namespace skin

} // namespace vesk
