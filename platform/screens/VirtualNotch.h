#pragma once

#include "platform/screens/Screen.h"

#include <QString>

#include <optional>
#include <vector>

namespace platform::screens {

// Screens here have no camera notch, so one screen gets a virtual one for the notch panel to stand
// on: a safe-area top inset of 32 points with a centred gap of 200 points, the auxiliary top areas
// being the rest of that top strip.
//
// The Defaults key "vesk-virtual-notch-screen" (text) chooses the screen: absent, the primary
// screen; "none", no screen; any other text, the screen whose id, connector or localized name it
// is (none while no such screen is connected).
class VirtualNotch {
public:
    static constexpr double topInset = 32;
    static constexpr double gapWidth = 200;

    static QString settingKey() { return QStringLiteral("vesk-virtual-notch-screen"); }
    static QString noScreen() { return QStringLiteral("none"); }

    // The index of the screen that carries the notch; `screens` in the system's order.
    static std::optional<std::size_t> carrier(
        const std::vector<Screen>& screens, const std::optional<QString>& setting);
    // Gives the screen the notch's inset and areas; a screen too small to hold the gap gets none.
    static void apply(Screen& screen);
};

} // namespace platform::screens
