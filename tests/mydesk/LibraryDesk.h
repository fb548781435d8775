/*
 * Describes which surfaces are on and which modules they hold, and puts a running desk into that
 * state in one call.
 */
#pragma once

// A whole desk as the Library sees it, set through the owners.
#include "app/bar/DesktopBarController.h"
#include "app/desktop-music/DesktopMusicController.h"
#include "app/notch/NotchLayouts.h"
#include "app/notch/QuickPanelController.h"
#include "app/pet/DeskCompanion.h"

#include <vector>

namespace vesk::test {

struct LibraryDesk {
    bool notch = true;
    std::vector<Module> layout;
    bool bar = false;
    std::vector<DesktopBarModule> barModules;
    bool pet = false;
    bool player = false;

    void applyTo(QuickPanelController& panel, DesktopMusicController& player) const
    {
        panel.setNotchEnabled(notch);
        panel.layouts().replaceDeskModules(layout);
        // Starts from the bar's present configuration, so settings not named here, such as the
        // mode, are kept.
        DesktopBarConfiguration configuration = panel.desktopBar().sceneConfiguration();
        configuration.enabled = bar;
        configuration.modules = barModules;
        panel.desktopBar().restoreConfiguration(configuration);
        panel.pet().setEnabled(pet);
        // The parameter hides the field of the same name, hence this->.
        player.setEnabled(this->player);
    }
};

} // namespace vesk::test
