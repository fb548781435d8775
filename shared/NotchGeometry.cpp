/*
 * Derives the notch strip from the screen edges and the areas beside the notch, giving nothing
 * when these do not describe one.
 */
#include "shared/NotchGeometry.h"

#include <algorithm>

namespace vesk {

std::optional<NotchGeometry> NotchGeometry::make(
    const Rect& screen, double topInset, const std::optional<Rect>& left, const std::optional<Rect>& right)
{
    // Written as a negated range so that a NaN inset is refused too.
    if (!(topInset > 0 && topInset < screen.height()) || !left || !right)
        return std::nullopt;
    if (!(left->maxX() >= screen.minX() && right->minX() <= screen.maxX() && right->minX() > left->maxX()))
        return std::nullopt;
    const double leftWidth = left->maxX() - screen.minX();
    const double rightWidth = screen.maxX() - right->minX();
    // The narrower side limits both shoulders, keeping the strip symmetric: sides of 18 and 300
    // give 18.
    const double shoulder = std::min({leftWidth, rightWidth, widestShoulder});
    if (!(shoulder >= narrowestShoulder))
        return std::nullopt;
    return NotchGeometry{Rect::make(left->maxX() - shoulder, screen.maxY() - topInset,
                             right->minX() - left->maxX() + 2 * shoulder, topInset),
        shoulder};
}

} // namespace vesk
