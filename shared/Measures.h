#pragma once

#include "shared/Geometry.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// The small numeric rules every surface shares, so figures come out the same everywhere.
namespace vesk::Measures {

// 0 to 1; anything not finite (positive infinity too) gives 0.
double clamp(double value);

// 0 to 100, rounded half away from zero.
int percent(double fraction);

// The locale's decimal byte-count text (units of 1,000 bytes).
QString bytes(std::int64_t count);

// A memory size in the platform's memory style: binary units named "KB", "MB", "GB" and on, with
// decimals growing with the unit, and zero spelled out ("Zero KB"). Sizes past the largest signed
// 64-bit count as it.
QString memory(std::uint64_t count);

// A byte count per second, or "—" for an absent, negative or unrepresentable rate.
QString speed(std::optional<double> rate);

// The dial level of a point relative to the dial's centre (x right, y down): the 270-degree sweep from
// the lower left (0) through the top (0.5) to the lower right (1). Absent within 1 point of the centre.
std::optional<double> dialValue(double x, double y);

// The one interface the names agree on, or absent when they name none or several.
std::optional<QString> uniqueInterface(const std::vector<QString>& names);

// The frame of a panel hanging from the top of `bounds`, centred under `under` and kept 6 points from
// the sides, in y-up screen space.
Rect panelFrame(Size size, double under, const Rect& bounds, double topGap = 5);

} // namespace vesk::Measures
