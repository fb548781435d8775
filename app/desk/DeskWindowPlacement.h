#pragma once

#include "shared/Geometry.h"

class QWidget;

namespace platform::screens {
class Screens;
}

namespace vesk {

// The dashboard window's side of a desk: finding the window and fitting a size to its screen.
// Capturing and applying a whole placement come with the desk scenes. Main thread only.
class DeskWindowPlacement {
public:
    // The first top-level window whose identifier is "dashboard", or null.
    static QWidget* window();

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
};

} // namespace vesk
