/*
 * Compares gauges and picks a notice's tone from a battery percentage.
 */
#include "app/tools/notices/NotchActivity.h"

namespace vesk {

bool NotchActivity::Gauge::operator==(const Gauge& other) const
{
    if (kind != other.kind)
        return false;
    // Only the fields the kind uses count, so two rings of 50 are equal even if charging differs.
    switch (kind) {
    case Kind::ring:
        return percent == other.percent;
    case Kind::battery:
        return percent == other.percent && charging == other.charging;
    case Kind::none:
        return true;
    }
    return false;
}

NotchActivity::Tone NotchActivity::toneForCharge(int percent)
{
    if (percent <= 10)
        return Tone::critical;
    if (percent <= 20)
        return Tone::warning;
    return Tone::good;
}

} // namespace vesk
