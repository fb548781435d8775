#pragma once

#include "shared/Geometry.h"

#include <optional>

namespace vesk {

// The strip the notch panel covers around a camera notch, in y-up screen coordinates: the notch plus
// one shoulder on each side, as high as the top safe-area inset, touching the screen's top edge.
struct NotchGeometry {
    static constexpr double narrowestShoulder = 12;
    static constexpr double widestShoulder = 24;

    Rect bridge;
    double shoulderWidth = 0;

    // From the screen's frame, its top inset and the auxiliary top-left and top-right areas beside the
    // notch. Absent for a screen without a notch or with shoulders narrower than 12 points.
    static std::optional<NotchGeometry> make(
        const Rect& screen, double topInset, const std::optional<Rect>& left, const std::optional<Rect>& right);

    bool operator==(const NotchGeometry&) const = default;
};

} // namespace vesk
