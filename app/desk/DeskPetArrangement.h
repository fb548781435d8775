/*
 * Holds the pet settings as a plain value, compared field by field and converted to and from a
 * JSON object.
 */
#pragma once

#include "app/pet/CompanionDestination.h"
#include "app/pet/CompanionPace.h"
#include "app/pet/CompanionSkin.h"
#include "app/pet/PetIdentity.h"
#include "shared/Json.h"

#include <optional>

namespace vesk {

// The pet's part of a desk.
struct DeskPetArrangement {
    // Keep the order of these fields in step with fromJson, which fills them by position.
    bool enabled = false;
    CompanionSkin skin = CompanionSkin::pip;
    CompanionSize size = CompanionSize::medium;
    CompanionPace pace = CompanionPace::stroll;
    CompanionDestination route;
    std::optional<PetIdentity> identity;

    bool operator==(const DeskPetArrangement&) const = default;

    void toJson(json::Object& obj) const;
    static DeskPetArrangement fromJson(const json::Object& obj);
};

} // namespace vesk
