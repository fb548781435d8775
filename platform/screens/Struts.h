#pragma once

#include <QRect>
#include <QSize>

#include <cstdint>
#include <optional>
#include <vector>

namespace platform::screens {

// The space a dock or panel reserves along the edges of the root window, in root pixels
// (_NET_WM_STRUT_PARTIAL of the window-manager standard: widths from each root edge, each with the
// span it covers along that edge, ends inclusive).
struct Strut {
    int left = 0, right = 0, top = 0, bottom = 0;
    int leftStartY = 0, leftEndY = 0, rightStartY = 0, rightEndY = 0;
    int topStartX = 0, topEndX = 0, bottomStartX = 0, bottomEndX = 0;

    // From the 12 values of _NET_WM_STRUT_PARTIAL; absent for any other count.
    static std::optional<Strut> fromPartial(const std::vector<std::uint32_t>& values);
    // From the 4 values of the older _NET_WM_STRUT, which spans each whole edge of the root.
    static std::optional<Strut> fromFull(const std::vector<std::uint32_t>& values, QSize root);

    bool operator==(const Strut&) const = default;
};

class Struts {
public:
    // A monitor's area less every reserved band that reaches into it. Qt's one work area spans all
    // monitors, so a panel on one screen would shrink them all; per monitor only its own bands count.
    static QRect visibleArea(const QRect& monitor, QSize root, const std::vector<Strut>& struts);
};

} // namespace platform::screens
