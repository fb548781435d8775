/*
 * Converts a drawn area to fractions of its display's frame and back, so it keeps its relative
 * place when the frame changes size.
 */
#include "app/pet/WidgetBoundary.h"

#include "app/pet/RectMath.h"

namespace vesk {

std::optional<WidgetBoundary> WidgetBoundary::make(
    const Rect& selection, const Rect& frame, const QString& display, const QUuid& id)
{
    const auto clipped = rectMath::intersection(rectMath::standardized(selection), frame);
    // The frame must have a positive size before the divisions below. A side of exactly 44 is
    // accepted.
    if (!(frame.width() > 0 && frame.height() > 0) || !clipped || clipped->width() < smallestSide
        || clipped->height() < smallestSide)
        return std::nullopt;
    const double w = frame.width(), h = frame.height();
    // In a frame 1000 wide starting at x 100, a selection at x 350 and 500 wide is stored as 0.25
    // and 0.5.
    return WidgetBoundary{id, display,
        Rect::make((clipped->minX() - frame.minX()) / w, (clipped->minY() - frame.minY()) / h, clipped->width() / w,
            clipped->height() / h)};
}

Rect WidgetBoundary::frame(const Rect& on) const
{
    const Rect placed = Rect::make(on.minX() + rect.origin.x * on.width(), on.minY() + rect.origin.y * on.height(),
        rect.size.width * on.width(), rect.size.height * on.height());
    // Stored fractions may reach past the frame; the excess is cut off, and an area wholly outside
    // gives an empty rectangle.
    return rectMath::intersection(placed, on).value_or(Rect{});
}

void WidgetBoundary::toJson(json::Object& obj) const
{
    json::put(obj, "id", id);
    json::put(obj, "display", display);
    json::put(obj, "rect", rect);
}

WidgetBoundary WidgetBoundary::fromJson(const json::Object& obj)
{
    return {json::req<QUuid>(obj, "id"), json::req<QString>(obj, "display"), json::req<Rect>(obj, "rect")};
}

} // namespace vesk
