#pragma once

// The notch panel controller over the central model on simulated backends, with a simulated
// workspace, for the notch layouts, their editor and the status menu.
#include "app/desk/DeskSceneLibrary.h"
#include "app/desktop-music/DesktopMusicController.h"
#include "app/notch/NotchBackdrops.h"
#include "app/notch/NotchCommands.h"
#include "app/notch/NotchGlances.h"
#include "app/notch/NotchLayouts.h"
#include "app/notch/NotchPlacement.h"
#include "app/notch/NotchSmartLayouts.h"
#include "app/notch/QuickPanelController.h"
#include "platform/screens/Pointer.h"
#include "platform/screens/SimulatedScreens.h"
#include "platform/wake/Wake.h"
#include "platform/windows/SimulatedWindows.h"
#include "platform/workspace/SimulatedWorkspace.h"
#include "shared/NotchPresets.h"

#include "tests/shell/model/ModelFixture.h"

#include <QIcon>
#include <QPixmap>

#include <memory>

namespace vesk::test {

class LayoutsFixture : public ModelFixture {
protected:
    LayoutsFixture() { screens.setDisplays({platform::screens::SimulatedScreens::builtInDisplay()}); }
    ~LayoutsFixture() override
    {
        panel.reset();
        player.reset();
    }

    // A fresh controller reading what the defaults hold now.
    QuickPanelController& makePanel()
    {
        panel.reset();
        QuickPanelController::Platform platform{
            clock, executor, *defaults, screens, windows, pointer, wake, statusImage, &workspace};
        platform.power = panelPower;
        panel = std::make_unique<QuickPanelController>(std::move(platform));
        return *panel;
    }

    // The status item's image: any will do, but one there must be.
    static QIcon statusImage()
    {
        QPixmap image(16, 16);
        image.fill(Qt::black);
        return QIcon(image);
    }

    // The model and a controller installed on it, as the start-up leaves them.
    QuickPanelController& installPanel()
    {
        make();
        makePanel().install(*model, [this](Module module) { opened.push_back(module); });
        settle();
        return *panel;
    }

    // Attaches the panel's desk scene library to the model (made when there is none) and a desktop
    // player, and turns remembering a desk per layout on with the live desk as the baseline.
    DeskSceneLibrary& rememberDesks(QuickPanelController& on)
    {
        if (!model)
            make();
        player = std::make_unique<DesktopMusicController>(
            DesktopMusicController::Platform{store, clock, *defaults, screens, nullptr, nullptr, false});
        DeskSceneLibrary& library = on.deskScenes();
        library.install(on, *model, *player);
        DeskSceneMemory memory;
        memory.baseline = library.snapshot();
        library.restoreMemory(memory);
        return library;
    }

    // The power sources the next panel reads; the simulated ones unless a test gives others.
    platform::power::Power* panelPower = &power;

    void storePresets(const NotchPresets& presets) { defaults->setData(NotchLayouts::presetsKey, encode(presets)); }
    std::optional<NotchPresets> storedPresets() const
    {
        const auto data = defaults->data(NotchLayouts::presetsKey);
        return data ? decode<NotchPresets>(*data) : std::nullopt;
    }

    // One custom layout "Deep Work" holding the instruments, with the manual layout in use.
    static NotchPresets withDeepWork()
    {
        NotchPresets presets;
        presets.custom.push_back({QStringLiteral("C1"), QStringLiteral("Deep Work"),
            {modules::instruments.begin(), modules::instruments.end()}});
        return presets;
    }

    platform::screens::SimulatedScreens screens{*defaults};
    platform::windows::SimulatedWindows windows;
    platform::screens::SimulatedPointer pointer;
    platform::wake::SimulatedWake wake;
    platform::workspace::SimulatedWorkspace workspace;
    std::vector<Module> opened;
    std::unique_ptr<DesktopMusicController> player;
    std::unique_ptr<QuickPanelController> panel;
};

} // namespace vesk::test
