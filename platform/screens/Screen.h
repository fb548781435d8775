#pragma once

#include "shared/Geometry.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace platform::screens {

// One screen as the programs see it, in global y-up points (shared/Geometry.h).
struct Screen {
    // Recognises the display across runs and reconnections: the hash of its EDID written as a UUID
    // ("37D8832A-2D66-02CA-B9F7-8F30A301B230"), or its connector name when it reports no EDID.
    QString id;
    // The display number of this run ("NSScreenNumber"): the X output's id where there is one.
    std::uint32_t displayNumber = 0;
    QString localizedName;
    // The connector the display hangs on ("eDP-1", "HDMI-1"); empty where the system names none.
    QString connector;
    vesk::Rect frame;
    // The frame less the space that docks and panels reserve on this screen.
    vesk::Rect visibleFrame;
    bool builtIn = false;
    double backingScaleFactor = 1;
    // The top inset of the safe area and the strips beside the notch; 0 and absent without a notch.
    double safeAreaTop = 0;
    std::optional<vesk::Rect> auxiliaryTopLeftArea;
    std::optional<vesk::Rect> auxiliaryTopRightArea;

    bool operator==(const Screen&) const = default;
};

} // namespace platform::screens
