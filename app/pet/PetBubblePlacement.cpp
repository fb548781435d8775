/*
 * Clamps a bubble into the visible area less a small margin, rounds its frame outward to whole
 * points and aims the tail.
 */
#include "app/pet/PetBubblePlacement.h"

#include <algorithm>
#include <cmath>

namespace vesk {

PetBubblePlacement PetBubblePlacement::make(const Rect& pet, const Size& size, const Rect& visible)
{
    const Rect area = visible.insetBy(4, 3);
    const double h = std::min(area.height(), size.height), w = std::min(area.width(), size.width);
    PetBubblePlacement placement;
    placement.above = area.maxY() >= pet.maxY() + 2 + h;
    double y = placement.above ? pet.maxY() + 2 : pet.minY() - h - 2;
    // The right limit wins over the left one, as the top wins over the bottom.
    const double x = std::min(std::max(pet.midX() - w / 2, area.minX()), area.maxX() - w);
    y = std::max(std::min(y, area.maxY() - h), area.minY());
    const double x0 = std::floor(x), y0 = std::floor(y);
    placement.frame = Rect::make(x0, y0, std::ceil(x + w) - x0, std::ceil(y + h) - y0);
    // A pet at midX 100 with a bubble 205 wide and area.minX() at 4 gives x = max(-2.5, 4) = 4 and
    // a tip at 96.
    placement.tipX = std::max(std::min(pet.midX() - placement.frame.minX(), w - 10), 10.0);
    return placement;
}

} // namespace vesk
