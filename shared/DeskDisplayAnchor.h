#pragma once

#include "shared/Geometry.h"
#include "shared/Json.h"

#include <QString>

#include <optional>

namespace vesk {

// Where a window sits on a display, as fractions of the free space (the visible frame's size minus the
// window's), so it can be put back at the same relative place on a display of another size. y counts
// upwards from the bottom of the visible frame.
struct DeskDisplayAnchor {
    QString display;
    double x = 0;
    double y = 0;

    // Absent for an empty visible frame or an origin that is not finite.
    static std::optional<DeskDisplayAnchor> make(const QString& display, Point origin, Size size, const Rect& visible);

    // The window origin on `visible`, rounded to whole points; fractions outside 0...1 count as the
    // nearest edge.
    Point origin(Size size, const Rect& visible) const;

    bool operator==(const DeskDisplayAnchor&) const = default;

    void toJson(json::Object& obj) const;
    static DeskDisplayAnchor fromJson(const json::Object& obj);
};

} // namespace vesk
