#pragma once

#include "app/pet/CompanionDestination.h"
#include "app/pet/CompanionPace.h"
#include "app/pet/CompanionSkin.h"
#include "app/pet/DockFit.h"
#include "app/pet/PetFocusReceipt.h"
#include "app/pet/PetIdentity.h"
#include "app/pet/PetMeal.h"
#include "app/pet/WidgetBoundary.h"
#include "shared/Json.h"

#include <optional>
#include <vector>

namespace vesk {

// Every setting of the desk pet, stored whole under one key.
struct CompanionPreferences {
    bool enabled = false;
    CompanionSkin skin = CompanionSkin::pip;
    std::optional<DockFit> dockFit;
    std::optional<double> dockSpan;
    std::optional<CompanionSize> size;
    std::optional<bool> bubbles;
    std::optional<PetMeal> meal;
    std::optional<bool> napping;
    CompanionPace pace = CompanionPace::stroll;
    std::vector<WidgetBoundary> zones;
    CompanionDestination selected = CompanionDestination::dock();
    std::optional<PetIdentity> identity;
    std::optional<PetFocusReceipt> focusReceipt;

    bool operator==(const CompanionPreferences&) const = default;

    void toJson(json::Object& obj) const;
    // A missing key keeps its default; a bad value fails the record, except that a bad identity
    // or receipt only empties that field.
    static CompanionPreferences fromJson(const json::Object& obj);
};

} // namespace vesk
