#pragma once

#include <array>
#include <optional>
#include <span>

namespace vesk {

// The sizes and scales of the 17 level bars: each bar is a rounded rectangle of the full height,
// scaled vertically about its middle, never below the scale that keeps it 2 points tall.
struct SignalBarsGeometry {
    static constexpr int barCount = 17;
    static constexpr int motionValueCount = 33;
    static constexpr double motionDuration = 2.4; // seconds per loop

    double width = 0;
    double height = 0;

    bool drawable() const { return width > 0 && height > 0; }
    double slot() const { return width / barCount; }
    double barWidth() const;
    double floor() const;
    // The centre of bar i, about which it scales.
    double centreX(int i) const { return (i + 0.5) * slot(); }

    // The vertical scale of bar i for measured levels: missing, NaN or infinite levels and an
    // inactive row rest at the floor; the rest are clamped to floor...1.
    double scale(std::optional<std::span<const float>> levels, int i, bool active) const;

    // The looping playback motion of bar i: equally spaced scales over one loop, first equal to last.
    std::array<double, motionValueCount> motion(int i) const;
};

} // namespace vesk
