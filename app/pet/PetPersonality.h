#pragma once

#include <QString>

#include <array>
#include <utility>

namespace vesk {

// How the pet greets, walks and talks.
enum class PetPersonality { calm, playful, shy };

constexpr auto vesk_raw_names(PetPersonality)
{
    return std::array{std::pair{PetPersonality::calm, "calm"}, std::pair{PetPersonality::playful, "playful"},
        std::pair{PetPersonality::shy, "shy"}};
}

inline constexpr std::array allPersonalities{PetPersonality::calm, PetPersonality::playful, PetPersonality::shy};

// Whole seconds, both ends included.
struct SecondsRange {
    int lower = 0;
    int upper = 0;
    bool operator==(const SecondsRange&) const = default;
};

namespace personality {

QString title(PetPersonality personality);
QString description(PetPersonality personality);
// How often the pet talks, for the settings.
QString chatter(PetPersonality personality);
// The pause before each next phrase is drawn from it.
SecondsRange interval(PetPersonality personality);
// Scales the walking speed and the walk cycle, with the character's own factor.
double stride(PetPersonality personality);

} // namespace personality

} // namespace vesk
