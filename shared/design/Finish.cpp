/*
 * Holds each named colour as a pair of grey levels; adaptive picks one by scheme and grey turns it
 * into an opaque QColor.
 */
#include "shared/design/Finish.h"

namespace vesk {

QColor Finish::grey(double level)
{
    return QColor::fromRgbF(float(level), float(level), float(level), 1.0f);
}

QColor Finish::adaptive(double dark, double light, ColorScheme scheme)
{
    // A scheme other than dark takes the light level: for line, dark gives 0.21 and light 0.87.
    return grey(scheme == ColorScheme::dark ? dark : light);
}

QColor Finish::base(ColorScheme scheme)
{
    return adaptive(0.055, 0.975, scheme);
}
QColor Finish::rail(ColorScheme scheme)
{
    return adaptive(0.085, 0.938, scheme);
}
QColor Finish::surface(ColorScheme scheme)
{
    return adaptive(0.104, 1.0, scheme);
}
QColor Finish::hover(ColorScheme scheme)
{
    return adaptive(0.143, 0.963, scheme);
}
QColor Finish::text(ColorScheme scheme)
{
    return adaptive(0.965, 0.07, scheme);
}
QColor Finish::secondary(ColorScheme scheme)
{
    return adaptive(0.7, 0.35, scheme);
}
QColor Finish::line(ColorScheme scheme)
{
    return adaptive(0.21, 0.87, scheme);
}

} // namespace vesk
