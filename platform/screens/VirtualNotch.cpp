/*
 * Selects the screen for the virtual notch from the setting and writes the notch's geometry into
 * it.
 */
#include "platform/screens/VirtualNotch.h"

namespace platform::screens {

std::optional<std::size_t> VirtualNotch::carrier(
    const std::vector<Screen>& screens, const std::optional<QString>& setting)
{
    if (screens.empty())
        return std::nullopt;
    if (!setting)
        return 0;
    const QString wanted = setting->trimmed();
    if (wanted.compare(noScreen(), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    // Each key is tried on all screens before the next, so an id on a later screen beats a
    // connector on an earlier one. Empty fields never match.
    for (const auto key : {&Screen::id, &Screen::connector, &Screen::localizedName}) {
        for (std::size_t i = 0; i < screens.size(); ++i) {
            if (!(screens[i].*key).isEmpty() && screens[i].*key == wanted)
                return i;
        }
    }
    return std::nullopt;
}

void VirtualNotch::apply(Screen& screen)
{
    const vesk::Rect& frame = screen.frame;
    // A frame 1512 wide leaves (1512 - 200) / 2 = 656 points on either side of the gap.
    const double side = (frame.width() - gapWidth) / 2;
    if (side <= 0 || frame.height() <= topInset)
        return;
    const double y = frame.maxY() - topInset;
    screen.safeAreaTop = topInset;
    screen.auxiliaryTopLeftArea = vesk::Rect::make(frame.minX(), y, side, topInset);
    screen.auxiliaryTopRightArea = vesk::Rect::make(frame.maxX() - side, y, side, topInset);
}

} // namespace platform::screens
