/*
 * Builds a whole VeskApp on the simulated backends inherited from ShellFixture, so tests can drive
 * it from launch to windows. The app receives makers instead of finished objects, and each maker
 * raises a shared counter, which lets a test see whether anything was built twice.
 */
#pragma once

// The main program's entry on the shell's simulated backends: a VeskApp whose makers build the
// three long-lived objects on the fixture's parts and count them.
#include "app/shell/VeskApp.h"
#include "platform/appearance/SimulatedDesktopAppearance.h"
#include "tests/shell/app/ShellFixture.h"

namespace vesk::test {

class AppFixture : public ShellFixture {
protected:
    // The makers capture the fixture by pointer and pass its members on, so they may run only
    // while the fixture lives.
    VeskApp::Makers makers()
    {
        return {
            [this] {
                ++made;
                return std::make_unique<VeskModel>(VeskModel::Platform{clock, executor, *defaults, hardware, power,
                    performance, network, volumes, widgets, store, VeskSnapshot::groupID(), false});
            },
            [this] {
                ++made;
                return std::make_unique<QuickPanelController>(
                    QuickPanelController::Platform{clock, executor, *defaults, screens, windows, pointer, wake, [] {
                                                       QPixmap image(16, 16);
                                                       image.fill(Qt::yellow);
                                                       return QIcon(image);
                                                   }});
            },
            [this] {
                ++made;
                return std::make_unique<DesktopMusicController>(
                    DesktopMusicController::Platform{store, clock, *defaults, screens, &windows});
            },
        };
    }

    // Members are initialised in this order: the counter is zero and the desktop exists before the
    // app is constructed with makers that count and a pointer to that desktop. Destruction runs
    // the other way, so the app goes first.
    int made = 0;
    platform::appearance::SimulatedDesktopAppearance desktop;
    std::unique_ptr<VeskApp> app = std::make_unique<VeskApp>(
        VeskLifecycle::Platform{clock, executor, *defaults, screens, windows, [] { return true; }, [] { return false; },
            &desktop, &pointer},
        VeskLifecycle::Services{powerWatcher, launcher, notchControls, downloads, headphones, updater, widgetExecution},
        makers(), VeskApp::SettingsPlatform{workspace, loginItems});
};

} // namespace vesk::test
