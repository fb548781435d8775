#pragma once

namespace vesk {

// The panel's layout constants, shared by the controller's panel sizes and the surface's tile grid.
struct QuickPanelMetrics {
    static constexpr double spacing = 9;
    static constexpr double compactWidth = 166;
    static constexpr double compactHeight = 148;
    // The header row outside the music face: the 30-point mark and regular buttons.
    static constexpr double headerHeight = 32;
};

} // namespace vesk
