#pragma once

// The shell on simulated backends: the central model of ModelFixture, simulated screens and
// windows, the process-wide services and the three long-lived objects, as the composition root
// wires them, with the program's focus and login mark in the test's hands.
#include "app/dashboard/DeskSetupProgress.h"
#include "app/desktop-music/DesktopMusicController.h"
#include "app/notch/NotchBackdrops.h"
#include "app/notch/NotchCommands.h"
#include "app/notch/NotchGlances.h"
#include "app/notch/NotchLayouts.h"
#include "app/notch/NotchPlacement.h"
#include "app/notch/QuickPanelController.h"
#include "app/shell/AppUpdater.h"
#include "app/shell/DashboardWindow.h"
#include "app/shell/PowerWatcher.h"
#include "app/shell/VeskLifecycle.h"
#include "app/intents/WidgetBackgroundExecution.h"
#include "app/tools/notices/DownloadWatcher.h"
#include "app/tools/notices/HeadphonesWatcher.h"
#include "app/tools/launcher/LauncherController.h"
#include "app/tools/notices/NotchControls.h"
#include "platform/bluetooth/Bluetooth.h"
#include "platform/bundle/Bundle.h"
#include "platform/keys/SimulatedKeyGrabs.h"
#include "platform/login/SimulatedLoginItems.h"
#include "platform/power/Backlight.h"
#include "platform/screens/Pointer.h"
#include "platform/screens/SimulatedScreens.h"
#include "platform/wake/Wake.h"
#include "platform/updates/UpdaterHost.h"
#include "platform/windows/SimulatedWindows.h"
#include "platform/workspace/SimulatedWorkspace.h"
#include "tests/shell/model/ModelFixture.h"
#include "tests/support/SimulatedLauncher.h"

#include <QIcon>
#include <QPixmap>

#include <memory>

namespace vesk::test {

class ShellFixture : public ModelFixture {
protected:
    ShellFixture()
    {
        make();
        screens.setDisplays({platform::screens::SimulatedScreens::builtInDisplay()});
    }

    ~ShellFixture() override
    {
        lifecycle.reset();
        panel.reset();
    }

    // The entry type's part of start-up: the delegate gets the three objects, then launching finishes.
    void launch(bool fromLoginItems = false)
    {
        loginLaunch = fromLoginItems;
        lifecycle->configure(*model, *panel, player.get());
        lifecycle->applicationDidFinishLaunching();
        settle();
    }

    DashboardWindow* window() const { return lifecycle->dashboardWindow(); }
    bool dashboardShown() const { return window() && window()->isVisible(); }

    platform::updates::UpdaterHost updaterHost()
    {
        return {TestEnvironment::current().makeFolder(QStringLiteral("install")), {}, QStringLiteral("x86_64"), {},
            [] { return false; }, [](const QUrl&) {}};
    }

    bool active = true;
    bool loginLaunch = false;
    platform::screens::SimulatedScreens screens{*defaults};
    platform::windows::SimulatedWindows windows;
    platform::screens::SimulatedPointer pointer;
    platform::wake::SimulatedWake wake;
    // What the settings window reads besides the services.
    platform::workspace::SimulatedWorkspace workspace;
    platform::login::SimulatedLoginItems loginItems;
    PowerWatcher powerWatcher{power, widgets, clock};
    SimulatedLauncher launcherParts;
    platform::keys::SimulatedKeyGrabs& keys = launcherParts.keys;
    LauncherController launcher{launcherParts.platform(clock, executor, *defaults, screens, pointer, windows)};
    platform::power::SimulatedBacklight backlight;
    platform::bluetooth::SimulatedBluetooth bluetooth;
    // Both notices switched on before the watchers read their settings, as a user who turned them on.
    bool noticesOn = [this] {
        defaults->setBoolean(DownloadWatcher::enabledKey, true);
        defaults->setBoolean(HeadphonesWatcher::enabledKey, true);
        return true;
    }();
    NotchControls notchControls{*defaults, clock, keys, backlight};
    DownloadWatcher downloads{*defaults, clock, executor};
    HeadphonesWatcher headphones{*defaults, clock, bluetooth};
    AppUpdater updater{*defaults, clock, executor, platform::bundle::Bundle::main(), updaterHost()};
    WidgetBackgroundExecution widgetExecution;
    // A returning user: the welcome is offered only where a test opens the starter offer again.
    bool setupDone = [this] {
        defaults->setBoolean(DeskSetupProgress::storageKey, true);
        return true;
    }();
    std::unique_ptr<DesktopMusicController> player = std::make_unique<DesktopMusicController>(
        DesktopMusicController::Platform{store, clock, *defaults, screens, &windows});
    std::unique_ptr<QuickPanelController> panel = std::make_unique<QuickPanelController>(
        QuickPanelController::Platform{clock, executor, *defaults, screens, windows, pointer, wake, [] {
                                           QPixmap image(16, 16);
                                           image.fill(Qt::yellow);
                                           return QIcon(image);
                                       }});
    std::unique_ptr<VeskLifecycle> lifecycle =
        std::make_unique<VeskLifecycle>(VeskLifecycle::Platform{clock, executor, *defaults, screens, windows,
                                            [this] { return active; }, [this] { return loginLaunch; }},
            VeskLifecycle::Services{
                powerWatcher, launcher, notchControls, downloads, headphones, updater, widgetExecution});
};

} // namespace vesk::test
