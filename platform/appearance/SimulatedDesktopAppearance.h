#pragma once

#include "platform/appearance/DesktopAppearance.h"

namespace platform::appearance {

// A desktop that tests (and TALLOWMERE_SIMULATE=appearance) script: light, with motion, until told.
class SimulatedDesktopAppearance final : public DesktopAppearance {
    Q_OBJECT

public:
    using DesktopAppearance::DesktopAppearance;

    ColorScheme colorScheme() const override { return m_scheme; }
    bool reduceMotion() const override { return m_reduceMotion; }

    void setColorScheme(ColorScheme scheme);
    void setReduceMotion(bool on);

private:
    ColorScheme m_scheme = ColorScheme::light;
    bool m_reduceMotion = false;
};

} // namespace platform::appearance
