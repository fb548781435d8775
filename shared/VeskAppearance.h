#pragma once

#include <array>
#include <utility>

namespace vesk {

// The colour appearance the user chose: follow the system, always light or always dark.
enum class VeskAppearance { system, light, dark };

constexpr auto vesk_raw_names(VeskAppearance)
{
    return std::array{
        std::pair{VeskAppearance::system, "system"},
        std::pair{VeskAppearance::light, "light"},
        std::pair{VeskAppearance::dark, "dark"},
    };
}

} // namespace vesk
