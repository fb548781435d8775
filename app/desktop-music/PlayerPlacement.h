#pragma once

#include "shared/Json.h"

#include <QString>
#include <QUuid>

#include <optional>

namespace vesk {

// A request to move the player window: a fresh id makes each one new; the origin is point text of
// the window's bottom-left corner, or absent for the default position.
struct PlayerPlacement {
    QUuid id;
    std::optional<QString> origin;

    bool operator==(const PlayerPlacement&) const = default;

    // The origin that centres a player of `size` on `point`, kept inside `visibleFrame` and rounded.
    static Point originFor(Point point, Size size, const Rect& visibleFrame);

    void toJson(json::Object& obj) const
    {
        json::put(obj, "id", id);
        json::put(obj, "origin", origin);
    }
    static PlayerPlacement fromJson(const json::Object& obj)
    {
        return {json::req<QUuid>(obj, "id"), json::opt<QString>(obj, "origin")};
    }
};

} // namespace vesk
