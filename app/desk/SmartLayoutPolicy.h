#pragma once

#include "app/desk/SmartLayoutChoice.h"

#include <optional>

namespace vesk {

// Turns successive choices into what the driver does: apply a layout, nothing, or put the previous
// desk back. `active` and `held` are never both present.
struct SmartLayoutPolicy {
    struct Effect {
        enum class Kind { apply, none, restore };
        Kind kind = Kind::none;
        std::optional<SmartLayoutChoice> choice; // for apply only

        static Effect applying(SmartLayoutChoice choice) { return {Kind::apply, std::move(choice)}; }
        static Effect nothing() { return {}; }
        static Effect restoring() { return {Kind::restore, std::nullopt}; }
        bool operator==(const Effect&) const = default;
    };

    std::optional<SmartLayoutChoice> active; // the automatic choice applied now
    std::optional<SmartLayoutChoice> held;   // the choice the user overrode

    bool operator==(const SmartLayoutPolicy&) const = default;

    // The only place that decides whether a new choice is applied.
    Effect review(const std::optional<SmartLayoutChoice>& choice);
    // Hands control to the user: nothing is active and the current choice waits.
    void yield(const std::optional<SmartLayoutChoice>& choice);
    void resume() { held.reset(); }
};

} // namespace vesk
