#pragma once

#include "platform/appearance/DesktopAppearance.h"

#include <QColor>

namespace vesk {

using ColorScheme = platform::appearance::ColorScheme;

// The neutral greys that follow light and dark; the same in both finishes.
struct Finish {
    static QColor base(ColorScheme scheme);      // ground of windows and pages
    static QColor rail(ColorScheme scheme);      // a band beside the ground
    static QColor surface(ColorScheme scheme);   // a raised surface
    static QColor hover(ColorScheme scheme);     // hovered, lifted or plain-control surface
    static QColor text(ColorScheme scheme);      // primary ink
    static QColor secondary(ColorScheme scheme); // secondary ink
    static QColor line(ColorScheme scheme);      // hairlines and borders

    // An sRGB grey with equal components and opacity 1.
    static QColor grey(double level);

private:
    // Dark level first, light level second.
    static QColor adaptive(double dark, double light, ColorScheme scheme);
};

} // namespace vesk
