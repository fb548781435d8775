#pragma once

#include <utility>

namespace vesk {

// How an observed field announces an assignment.
enum class Announce {
    whenChanged, // only when the new value differs by the type's own equality
    always,      // every assignment, for a value type without equality
};

// The one setter of every observable class: stores `value` in `field` and emits `changed` on `owner`
// when the assignment is to be announced. Gives whether it emitted.
template <Announce announce = Announce::whenChanged, typename Owner, typename T, typename U, typename Signal>
bool assignObserved(Owner* owner, T& field, U&& value, Signal changed)
{
    if constexpr (announce == Announce::whenChanged) {
        if (field == value)
            return false;
    }
    field = std::forward<U>(value);
    (owner->*changed)();
    return true;
}

} // namespace vesk
