/*
 * Holds one player command as a variant, so a kind and its argument travel together and two kinds
 * cannot be set at once. The static makers fill it, and equality compares both the kind and the
 * argument.
 */
#pragma once

#include "app/music/MusicRepeatMode.h"

#include <variant>

namespace vesk {

// One command for the player.
struct PlaybackAction {
    struct Seek {
        double seconds;
        bool operator==(const Seek&) const = default;
    };
    struct Shuffle {
        bool on;
        bool operator==(const Shuffle&) const = default;
    };
    struct Repeat {
        MusicRepeatMode mode;
        bool operator==(const Repeat&) const = default;
    };
    // These commands carry no argument and share one alternative, so code that visits the variant
    // must still switch on the value.
    enum class Transport { previous, toggle, next };

    std::variant<Seek, Shuffle, Repeat, Transport> command;

    static PlaybackAction seek(double seconds) { return {Seek{seconds}}; }
    static PlaybackAction shuffle(bool on) { return {Shuffle{on}}; }
    static PlaybackAction repeatMode(MusicRepeatMode mode) { return {Repeat{mode}}; }
    static PlaybackAction previous() { return {Transport::previous}; }
    static PlaybackAction toggle() { return {Transport::toggle}; }
    static PlaybackAction next() { return {Transport::next}; }

    bool operator==(const PlaybackAction&) const = default;
};

} // namespace vesk
