/*
 * Parses the space that panels reserve and cuts it out of a monitor's area. The two parsers bring
 * both property forms to one shape, bands with inclusive spans, so the subtraction need not know
 * which form a panel used. All of it works in root pixels.
 */
#include "platform/screens/Struts.h"

#include <algorithm>

namespace platform::screens {

namespace {

int value(const std::vector<std::uint32_t>& values, std::size_t i)
{
    // Values past any real screen are nonsense; clamp so the arithmetic below cannot overflow.
    return static_cast<int>(std::min<std::uint32_t>(values[i], 1 << 20));
}

} // namespace

std::optional<Strut> Strut::fromPartial(const std::vector<std::uint32_t>& values)
{
    if (values.size() != 12)
        return std::nullopt;
    Strut s;
    // The order of these pointers is the order of the property's values, not a free choice.
    int* fields[] = {&s.left, &s.right, &s.top, &s.bottom, &s.leftStartY, &s.leftEndY, &s.rightStartY, &s.rightEndY,
        &s.topStartX, &s.topEndX, &s.bottomStartX, &s.bottomEndX};
    for (std::size_t i = 0; i < 12; ++i)
        *fields[i] = value(values, i);
    return s;
}

std::optional<Strut> Strut::fromFull(const std::vector<std::uint32_t>& values, QSize root)
{
    if (values.size() != 4)
        return std::nullopt;
    // Spans end inclusively, so a root 1920 wide ends at 1919; an empty root gives 0 instead of
    // -1.
    const int lastX = std::max(root.width() - 1, 0);
    const int lastY = std::max(root.height() - 1, 0);
    return Strut{
        value(values, 0), value(values, 1), value(values, 2), value(values, 3), 0, lastY, 0, lastY, 0, lastX, 0, lastX};
}

QRect Struts::visibleArea(const QRect& monitor, QSize root, const std::vector<Strut>& struts)
{
    int left = monitor.left();
    int top = monitor.top();
    int right = monitor.left() + monitor.width();  // exclusive
    int bottom = monitor.top() + monitor.height(); // exclusive
    const auto reaches = [&monitor](int x, int y, int width, int height) {
        return width > 0 && height > 0 && monitor.intersects(QRect(x, y, width, height));
    };
    // Take a root of 3840 by 1080 with two monitors side by side and a bottom band of 40 spanning
    // x 0 to 1919. The band is the rectangle (0, 1040, 1920, 40): the left monitor's bottom moves
    // to 1040, the right one is not touched and keeps 1080.
    for (const Strut& s : struts) {
        if (reaches(0, s.leftStartY, s.left, s.leftEndY - s.leftStartY + 1))
            left = std::max(left, s.left);
        if (reaches(root.width() - s.right, s.rightStartY, s.right, s.rightEndY - s.rightStartY + 1))
            right = std::min(right, root.width() - s.right);
        if (reaches(s.topStartX, 0, s.topEndX - s.topStartX + 1, s.top))
            top = std::max(top, s.top);
        if (reaches(s.bottomStartX, root.height() - s.bottom, s.bottomEndX - s.bottomStartX + 1, s.bottom))
            bottom = std::min(bottom, root.height() - s.bottom);
    }
    // Bands that meet or overlap leave a size of zero, not a negative one.
    return QRect(left, top, std::max(right - left, 0), std::max(bottom - top, 0));
}

} // namespace platform::screens
