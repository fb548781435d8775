/*
 * Holds the choices for the pet's speed and size, with the text and the number that belong to each
 * value.
 */
#pragma once

#include <array>
#include <utility>

namespace vesk {

// How fast the pet walks.
enum class CompanionPace { stroll, brisk };

// Pairs each value with its text; a new value needs a pair here as well.
constexpr auto vesk_raw_names(CompanionPace)
{
    return std::array{std::pair{CompanionPace::stroll, "stroll"}, std::pair{CompanionPace::brisk, "brisk"}};
}

// Points per second.
constexpr double speed(CompanionPace pace)
{
    return pace == CompanionPace::brisk ? 47 : 23;
}

// The side of the pet's square.
enum class CompanionSize { small, medium, large };

constexpr auto vesk_raw_names(CompanionSize)
{
    return std::array{std::pair{CompanionSize::small, "small"}, std::pair{CompanionSize::medium, "medium"},
        std::pair{CompanionSize::large, "large"}};
}

// Points.
constexpr double points(CompanionSize size)
{
    switch (size) {
    case CompanionSize::small:
        return 24;
    case CompanionSize::medium:
        return 36;
    case CompanionSize::large:
        return 54;
    }
    // Reached only by a value outside the enumeration, which then counts as medium.
    return 36;
}

} // namespace vesk
