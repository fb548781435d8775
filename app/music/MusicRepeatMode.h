/*
 * Defines the repeat modes, their raw names and the cycle a repeat button steps through. All of it
 * but the label is constexpr and usable at compile time.
 */
#pragma once

#include <QString>

#include <array>
#include <utility>

namespace vesk {

enum class MusicRepeatMode { off, all, one };

constexpr auto vesk_raw_names(MusicRepeatMode)
{
    return std::array{
        std::pair{MusicRepeatMode::off, "off"},
        std::pair{MusicRepeatMode::all, "all"},
        std::pair{MusicRepeatMode::one, "one"},
    };
}

namespace Music {

inline constexpr std::array allRepeatModes{MusicRepeatMode::off, MusicRepeatMode::all, MusicRepeatMode::one};

QString title(MusicRepeatMode mode);
// The step of a repeat button: off, all, one, off.
constexpr MusicRepeatMode next(MusicRepeatMode mode)
{
    switch (mode) {
    case MusicRepeatMode::off:
        return MusicRepeatMode::all;
    case MusicRepeatMode::all:
        return MusicRepeatMode::one;
    case MusicRepeatMode::one:
        // Leaving the switch closes the cycle back to off, and every path still returns a value.
        break;
    }
    return MusicRepeatMode::off;
}

} // namespace Music

} // namespace vesk
