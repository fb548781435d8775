/*
 * Draws an accessory from flat rectangles over a copy of the pet's frame. The skin overload looks
 * up the head box and neck line and passes them on; the other scales the frame to a square and
 * places the pieces on a 28-unit grid.
 */
#include "app/pet/PetWearables.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vesk::wearables {

QImage apply(PetWearable wearable, const QImage& frame, CompanionSkin skin, bool monochrome)
{
    return apply(wearable, frame, skin::headBox(skin), skin::neckLine(skin), monochrome);
}

QImage apply(PetWearable wearable, const QImage& frame, GridBox head, int neck, bool monochrome)
{
    // With nothing worn the frame keeps its own size; otherwise the result is a square of 28 to
    // 128 pixels, so a 20 by 24 frame becomes 28 by 28.
    if (wearable == PetWearable::none)
        return frame;
    const int side = std::clamp(std::max(frame.width(), frame.height()), 28, 128);
    QImage out(side, side, QImage::Format_RGBA8888);
    if (out.isNull())
        return frame;
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const double unit = side / 28.0;
    painter.drawImage(QRectF(0, 0, side, side), frame);

    const QColor dark(36, 38, 43), light(192, 196, 199), mid(101, 106, 113);
    const QColor accent = monochrome ? QColor(249, 249, 246) : QColor(255, 201, 60);
    // Grid units, y up from the bottom; rounded to whole units and kept 3 units off the bottom.
    const auto fill = [&](double x, double y, double w, double h, const QColor& c) {
        const double rx = std::round(x), rw = std::round(w), rh = std::round(h);
        const double ry = std::max(std::round(y), 3.0);
        if (rw > 0 && rh > 0)
            painter.fillRect(QRectF(rx * unit, (28 - ry - rh) * unit, rw * unit, rh * unit), c);
    };
    const double x = head.x, y = head.y, w = head.width, t = head.height;
    const double middle = x + w / 2;
    switch (wearable) {
    case PetWearable::headphones: {
        // Keeps the 2-unit side arm inside the grid: x = 12 and w = 18 would give 28, which is
        // capped at 26.
        const double right = std::min(x + w - 2, 26.0);
        fill(x + 2, y + t, w - 4, 2, dark);
        fill(x + 3, y + t + 1, w - 6, 1, light);
        fill(x + 1, y + 3, 2, t - 2, dark);
        fill(right, y + 3, 2, t - 2, dark);
        for (const double cup : {x, right}) {
            fill(cup, y + 1, 3, 5, dark);
            fill(cup + 1, y + 2, 1, 3, mid);
            fill(cup + 1, y + 3, 1, 1, accent);
        }
        break;
    }
    case PetWearable::scarf:
        fill(x + 1, neck, w - 3, 2, dark);
        fill(x + 2, neck + 1, w - 5, 1, light);
        // The hanging end overlaps the band's lower row, so no gap shows; the accent then covers
        // its lowest row.
        fill(middle, neck - 3, 3, 4, mid);
        fill(middle, neck - 3, 3, 1, accent);
        break;
    case PetWearable::collar:
        fill(x + 2, neck, w - 4, 2, dark);
        fill(x + 3, neck + 1, w - 6, 1, light);
        fill(middle, neck - 1, 2, 2, accent);
        break;
    case PetWearable::none:
        break;
    }
    return out;
}

} // namespace vesk::wearables
