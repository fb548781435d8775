/*
 * Pairs every spectrum state with its text. The argument only selects the overload by type and its
 * value is not read; a new state needs its own pair.
 */
#pragma once

#include <array>
#include <utility>

namespace vesk {

// What the live spectrum is doing (MusicSpectrum::State).
enum class SpectrumState { idle, starting, listening, quiet, unavailable };

constexpr auto vesk_raw_names(SpectrumState)
{
    return std::array{
        std::pair{SpectrumState::idle, "idle"},
        std::pair{SpectrumState::starting, "starting"},
        std::pair{SpectrumState::listening, "listening"},
        std::pair{SpectrumState::quiet, "quiet"},
        std::pair{SpectrumState::unavailable, "unavailable"},
    };
}

} // namespace vesk
