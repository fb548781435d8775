#pragma once

#include "shared/DeskDisplayAnchor.h"
#include "shared/Geometry.h"
#include "shared/Json.h"

#include <optional>

class QWidget;

namespace platform::screens {
struct Screen;
class Screens;
} // namespace platform::screens

namespace vesk {

// The dashboard window's part of a desk: the size of its content and where its frame, decorations
// included, sits on a display. Finding, capturing, placing and resizing the window are main thread
// only.
struct DeskWindowPlacement {
    Size size;
    std::optional<DeskDisplayAnchor> anchor;

    bool operator==(const DeskWindowPlacement&) const = default;

    void toJson(json::Object& obj) const;
    static DeskWindowPlacement fromJson(const json::Object& obj);

    // The first top-level window whose identifier is "dashboard", or null.
    static QWidget* window();

    // The screen holding the larger part of the dashboard window's frame; none without the window or
    // when it lies on no screen.
    static std::optional<platform::screens::Screen> screen(platform::screens::Screens& screens);

    // The dashboard window's placement now: its content's size, and the anchor of its whole frame on
    // the visible frame of the screen holding most of it (absent when that frame is empty). None
    // without the window or when it lies on no screen.
    static std::optional<DeskWindowPlacement> current(platform::screens::Screens& screens);

    // A stored size fitted to a visible frame, each axis on its own: a non-finite side takes the
    // window's first size, then the minimum size raises it and the visible frame lowers it (the
    // visible frame has the last word).
    static Size fit(Size size, const Rect& visible);

    // Where a window of `frame` goes when resized to `size` on a screen of `visible`: the fitted
    // size, the top edge kept, then moved inside the visible frame.
    static Rect resized(const Rect& frame, Size size, const Rect& visible);

    // Resizes the dashboard window to `size` fitted to its screen (the one holding most of it, else
    // the main screen), keeping its top edge and keeping it, decorations included, on that screen.
    // The size is the content's: the window manager's frame comes around it. Nothing without the
    // window or a screen.
    static void resize(Size size, platform::screens::Screens& screens);

    // Moves and sizes the dashboard window to this placement: on the anchor's display, else the
    // window's screen, else the first; the size fitted to that screen, the frame put by the anchor's
    // fractions or else centred. Nothing without the window or a screen.
    void apply(platform::screens::Screens& screens) const;
};

} // namespace vesk
