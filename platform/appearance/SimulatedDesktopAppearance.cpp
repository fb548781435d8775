/*
 * Holds a scripted look and emits the matching signal only on a real change, after the new value
 * is in place.
 */
#include "platform/appearance/SimulatedDesktopAppearance.h"

namespace platform::appearance {

void SimulatedDesktopAppearance::setColorScheme(ColorScheme scheme)
{
    if (scheme == m_scheme)
        return;
    m_scheme = scheme;
    emit colorSchemeChanged();
}

void SimulatedDesktopAppearance::setReduceMotion(bool on)
{
    if (on == m_reduceMotion)
        return;
    m_reduceMotion = on;
    emit reduceMotionChanged();
}

} // namespace platform::appearance
