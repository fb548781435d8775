#pragma once

#include "app/tools/launcher/LauncherAction.h"
#include "platform/screens/ColorSampler.h"

#include <QString>

#include <optional>

namespace platform::power {
class KeepAwake;
}

namespace vesk {

class QuickPanelController;
class VeskModel;

// Titles and performs the launcher's built-in actions on the central model, the keep-awake and
// the screen's colour picker. Main thread only.
class LauncherActions final {
public:
    // Turning the display off runs `displayOff` ("xset" from PATH unless told otherwise).
    LauncherActions(VeskModel& model, platform::power::KeepAwake& keepAwake, platform::screens::ColorSampler& sampler,
        QString displayOff = QStringLiteral("xset"));

    // The row's title; the focus and keep-awake titles follow their state.
    QString title(LauncherAction action) const;
    // Performs the action; notices go to `panel` when there is one.
    void run(LauncherAction action, QuickPanelController* panel);

    // The picked colour as "#RRGGBB", each component times 255 rounded half away from zero.
    static QString hex(const platform::screens::SampledColor& color);

private:
    VeskModel& m_model;
    platform::power::KeepAwake& m_keepAwake;
    platform::screens::ColorSampler& m_sampler;
    QString m_displayOff;
};

} // namespace vesk
