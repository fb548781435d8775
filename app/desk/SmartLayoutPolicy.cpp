/*
 * Applies or restores only when the choice differs from the one already active or overridden, so
 * repeated reviews of unchanged conditions do nothing.
 */
#include "app/desk/SmartLayoutPolicy.h"

namespace vesk {

SmartLayoutPolicy::Effect SmartLayoutPolicy::review(const std::optional<SmartLayoutChoice>& choice)
{
    if (held) {
        if (choice == held)
            return Effect::nothing();
        // Any other choice ends the hold: with A held, B is applied below, while no choice gives
        // nothing, because yield() emptied active.
        held.reset();
    }
    if (choice) {
        if (choice == active)
            return Effect::nothing();
        active = choice;
        return Effect::applying(*choice);
    }
    if (!active)
        return Effect::nothing();
    active.reset();
    return Effect::restoring();
}

void SmartLayoutPolicy::yield(const std::optional<SmartLayoutChoice>& choice)
{
    active.reset();
    held = choice;
}

} // namespace vesk
