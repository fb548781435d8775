/*
 * Turns raw measurements into display text, dial levels and panel frames without keeping state of
 * its own. The clamp to 0 to 1 underlies both the percentage and the dial level, and a transfer
 * rate is checked first and then worded by the byte-count formatter. Number texts follow the
 * default QLocale, while the memory unit names are fixed.
 */
#include "shared/Measures.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <set>

namespace vesk::Measures {

double clamp(double value)
{
    if (!std::isfinite(value))
        return 0;
    return std::clamp(value, 0.0, 1.0);
}

int percent(double fraction)
{
    // Clamping first keeps the cast in range, even for NaN: 0.125 gives 12.5 and so 13, and 7
    // gives 100.
    return static_cast<int>(std::round(clamp(fraction) * 100));
}

QString bytes(std::int64_t count)
{
    // Decimals grow with the unit, as the platform's byte counts show them: none up to kB, one for MB,
    // two from GB on.
    int power = 0;
    // Negating in unsigned arithmetic keeps the smallest 64-bit count from overflowing. 1,500,000
    // is divided twice, so power is 2 and one decimal is shown.
    for (std::uint64_t rest = count < 0 ? 0 - static_cast<std::uint64_t>(count) : static_cast<std::uint64_t>(count);
         rest >= 1000; rest /= 1000)
        ++power;
    const int decimals = power <= 1 ? 0 : power == 2 ? 1 : 2;
    return QLocale().formattedDataSize(count, decimals, QLocale::DataSizeSIFormat);
}

QString memory(std::uint64_t count)
{
    if (count == 0)
        return QStringLiteral("Zero KB");
    const auto capped = std::min<std::uint64_t>(count, std::numeric_limits<std::int64_t>::max());
    static const char* const units[] = {"bytes", "KB", "MB", "GB", "TB", "PB", "EB"};
    int power = 0;
    double value = double(capped);
    // 1,610,612,736 is divided three times to 1.5 with power 3, is written with two decimals as
    // 1.50 and trimmed to 1.5 GB.
    while (value >= 1024 && power < 6) {
        value /= 1024;
        ++power;
    }
    // Decimals grow with the unit; trailing zeros are dropped, as the platform's memory sizes show.
    const int decimals = power <= 1 ? 0 : power == 2 ? 1 : 2;
    const QLocale locale;
    QString number = locale.toString(value, 'f', decimals);
    // Without this guard a whole number such as 100 KB would lose its own zeros.
    if (decimals > 0) {
        while (number.endsWith(locale.zeroDigit()))
            number.chop(1);
        if (number.endsWith(locale.decimalPoint()))
            number.chop(locale.decimalPoint().size());
    }
    return number + QLatin1Char(' ') + QLatin1String(units[power]);
}

QString speed(std::optional<double> rate)
{
    // 2^63 is exactly representable, so the comparison is exact and the cast below cannot overflow.
    if (!rate || !std::isfinite(*rate) || *rate < 0 || *rate >= std::ldexp(1.0, 63))
        return QStringLiteral("\u2014");
    return bytes(static_cast<std::int64_t>(*rate)) + QStringLiteral("/s");
}

std::optional<double> dialValue(double x, double y)
{
    // The negated test also turns away NaN, which a plain "at most 1" test would let through.
    if (!(std::hypot(x, y) > 1))
        return std::nullopt;
    // Swapping the arguments and negating y measures the angle clockwise from the top. Directly
    // right is 90 degrees, so (90 + 135) / 270 gives about 0.83; angles in the gap at the bottom
    // clamp to the nearer end.
    const double angle = std::atan2(x, -y) * 180 / std::numbers::pi;
    return clamp((angle + 135) / 270);
}

std::optional<QString> uniqueInterface(const std::vector<QString>& names)
{
    const std::set<QString> distinct(names.begin(), names.end());
    if (distinct.size() != 1)
        return std::nullopt;
    return *distinct.begin();
}

Rect panelFrame(Size size, double under, const Rect& bounds, double topGap)
{
    const double availableHeight = std::max(bounds.height() - topGap - 5, 0.0);
    const double availableWidth = std::max(bounds.width() - 12, 0.0);
    const double width = std::min(size.width, availableWidth);
    const double height = std::min(size.height, availableHeight);
    // With bounds from 0 to 1000, a width of 300 and under at 950, x starts at 800 and is pulled
    // back to 694. The right edge is checked last, so it wins if both limits cannot hold.
    double x = under - width / 2;
    if (x <= bounds.minX() + 6)
        x = bounds.minX() + 6;
    if (x > bounds.maxX() - 6 - width)
        x = bounds.maxX() - 6 - width;
    return Rect::make(x, bounds.maxY() - topGap - height, width, height);
}

} // namespace vesk::Measures
