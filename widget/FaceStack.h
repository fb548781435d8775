#pragma once

#include <QRect>
#include <QRectF>

#include <functional>
#include <optional>
#include <vector>

namespace vesk {

// One item of a vertical stack on a face: its height and where to put it once its top is known.
// An empty item is a flexible space; the spaces share what the fixed items leave over equally.
struct StackItem {
    double height = 0;
    std::function<void(double top)> place;
};

// A child's rectangle in whole points: origin and size rounded apart, so a dial keeps its side.
QRect facePixels(const QRectF& rect);

// Lays out `items` top to bottom inside `rect` with `spacing` between neighbours.
void stackItems(const QRectF& rect, double spacing, const std::vector<std::optional<StackItem>>& items);
// The height the fixed items and their spacing take.
double stackHeight(double spacing, const std::vector<std::optional<StackItem>>& items);

} // namespace vesk
