/*
 * Works out bar width, lowest scale, measured scale and looping motion from the row's size;
 * nothing is kept between calls, and scale() and motion() share floor() as their lower limit.
 */
#include "app/music/SignalBarsGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vesk {

double SignalBarsGeometry::barWidth() const
{
    return std::min(slot() * 0.5, 2.5);
}

double SignalBarsGeometry::floor() const
{
    // At height 20 the floor is 2 / 20 = 0.1; at 2 or less it is 1, so the clamp in scale() never
    // gets a lower bound above its upper one.
    return height > 0 ? std::min(2 / height, 1.0) : 1.0;
}

double SignalBarsGeometry::scale(std::optional<std::span<const float>> levels, int i, bool active) const
{
    const double lowest = floor();
    const double v = levels && i >= 0 && std::size_t(i) < levels->size() ? double((*levels)[std::size_t(i)]) : 0.0;
    if (!active || !std::isfinite(v))
        return lowest;
    return std::clamp(v, lowest, 1.0);
}

std::array<double, SignalBarsGeometry::motionValueCount> SignalBarsGeometry::motion(int i) const
{
    constexpr double pi = std::numbers::pi;
    const double lowest = floor();
    // Bars towards the middle of the row swing more; the per-bar phases make the wave travel.
    const double amplitude = std::sin(i * pi * 0.0625) * 0.72 + 0.28;
    std::array<double, motionValueCount> values{};
    for (int k = 0; k < motionValueCount; ++k) {
        // The last step, k = 32, gives a = 2 * pi, which closes the loop.
        const double a = k * 2 * pi / 32;
        const double value = (std::sin(i * 0.56 + a) * 0.21 + 0.54 + std::sin(2 * a - i * 1.18) * 0.17) * amplitude;
        values[std::size_t(k)] = std::max(value, lowest);
    }
    return values;
}

} // namespace vesk
