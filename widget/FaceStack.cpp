/*
 * Turns a list of fixed items and flexible spaces into top positions: stackHeight sums what is
 * fixed, and stackItems walks down the rectangle giving each item its top.
 */
#include "widget/FaceStack.h"

#include <algorithm>

namespace vesk {

QRect facePixels(const QRectF& rect)
{
    return QRect(qRound(rect.x()), qRound(rect.y()), qRound(rect.width()), qRound(rect.height()));
}

double stackHeight(double spacing, const std::vector<std::optional<StackItem>>& items)
{
    double height = items.empty() ? 0 : spacing * double(items.size() - 1);
    for (const auto& item : items)
        if (item)
            height += item->height;
    return height;
}

void stackItems(const QRectF& rect, double spacing, const std::vector<std::optional<StackItem>>& items)
{
    const auto spaces = std::count(items.begin(), items.end(), std::nullopt);
    // Spacing surrounds flexible spaces too: with height 100 and spacing 8, items of 20 and 30
    // around one space need 66, leaving it 34. With nothing spare, spaces shrink to 0 and items
    // may pass the bottom.
    const double spare = std::max(0.0, rect.height() - stackHeight(spacing, items));
    const double space = spaces ? spare / double(spaces) : 0;
    double y = rect.top();
    for (const auto& item : items) {
        if (item) {
            if (item->place)
                item->place(y);
            y += item->height;
        } else {
            y += space;
        }
        y += spacing;
    }
}

} // namespace vesk
