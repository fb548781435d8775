#pragma once

#include "shared/Geometry.h"

#include <QRectF>

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace platform::screens {
class Screens;
}
namespace platform::windows {
class ClientWindows;
}

namespace vesk {

// Which displays a full-screen window covers now (or a window that fills a display the way one
// does). Stateless; main thread only.
namespace PetFullScreen {

// One screen; bounds in the display space (origin at the top-left of the primary screen, y down).
struct Display {
    std::uint32_t id = 0;
    QRectF bounds;
    // The safe area's top inset: above 0 on a display with a notch.
    double topInset = 0;
};

// One candidate window, bounds in the same space.
struct Window {
    QRectF bounds;
    bool belongsToActiveApp = false;
    std::optional<std::int32_t> owner;
    // False only for a fully clear window.
    bool visible = true;
};

// The display numbers covered: the pure test over made-up records.
std::set<std::uint32_t> coveredDisplays(
    const std::vector<Display>& displays, const std::vector<Window>& windows, bool immersive, bool separateSpaces);

// A fresh look at the screens and the window manager's windows; one desktop read per call, none
// when the answer is known before. Immersive is the active window being full screen; each monitor
// counts as a space of its own once there are several, since an X full-screen window covers its
// monitor alone. The candidate windows are the managed ones in stacking order that are mapped,
// not hidden, on the current desktop or all, of normal type, listed in the taskbar and not this
// program's.
std::set<std::uint32_t> current(
    const platform::screens::Screens& screens, const platform::windows::ClientWindows& windows);

} // namespace PetFullScreen

} // namespace vesk
