/*
 * Names the accessories a pet can wear, with a text for each and an array for looping over them.
 */
#pragma once

#include <QString>

#include <array>
#include <utility>

namespace vesk {

// What the pet wears over its frames.
enum class PetWearable { none, headphones, scarf, collar };

// A new enumerator needs a pair here and an entry in allWearables.
constexpr auto vesk_raw_names(PetWearable)
{
    return std::array{std::pair{PetWearable::none, "none"}, std::pair{PetWearable::headphones, "headphones"},
        std::pair{PetWearable::scarf, "scarf"}, std::pair{PetWearable::collar, "collar"}};
}

inline constexpr std::array allWearables{
    PetWearable::none, PetWearable::headphones, PetWearable::scarf, PetWearable::collar};

QString title(PetWearable wearable);

} // namespace vesk
