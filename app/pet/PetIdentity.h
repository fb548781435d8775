#pragma once

#include "app/pet/PetPersonality.h"
#include "app/pet/PetWearable.h"
#include "shared/Json.h"

#include <QString>

namespace vesk {

// The pet's name, personality, accessory and focus-buddy switch.
struct PetIdentity {
    static constexpr int longestName = 20; // user-perceived characters

    QString name; // empty: the character's own title is shown
    PetPersonality personality = PetPersonality::playful;
    PetWearable accessory = PetWearable::none;
    bool focusBuddy = true;

    bool operator==(const PetIdentity&) const = default;

    // One space between words, no control or embedding marks, at most 20 characters.
    static QString cleanName(const QString& text);
    QString displayName(const QString& fallback) const;

    void toJson(json::Object& obj) const;
    // Every key may be missing; unknown names fall back, a value of the wrong type fails.
    static PetIdentity fromJson(const json::Object& obj);
};

} // namespace vesk
