#pragma once

#include "shared/Geometry.h"
#include "shared/Json.h"

#include <QString>
#include <QUuid>

#include <optional>

namespace vesk {

// A desktop area the user drew, as fractions of its display's visible frame.
struct WidgetBoundary {
    static constexpr double smallestSide = 44; // points

    QUuid id;
    QString display;
    Rect rect;

    bool operator==(const WidgetBoundary&) const = default;

    // The selection clipped to `frame`; none when less than 44 points remain either way.
    static std::optional<WidgetBoundary> make(
        const Rect& selection, const Rect& frame, const QString& display, const QUuid& id);
    // The area on `frame`, in screen points.
    Rect frame(const Rect& on) const;

    void toJson(json::Object& obj) const;
    static WidgetBoundary fromJson(const json::Object& obj);
};

} // namespace vesk
