#pragma once

// The Desktop Bar as the notch panel controller makes it, over the central model on simulated
// backends and the manual clock, with simulated screens, windows, wake and desktop watch. The one
// screen is 1440 by 900 points with a visible frame of 1440 by 875 at (0, 25) and no virtual notch.
#include "app/bar/DesktopBarController.h"
#include "app/bar/DesktopBarFace.h"
#include "app/bar/DesktopBarPanel.h"
#include "app/notch/QuickPanelController.h"
#include "platform/screens/Pointer.h"
#include "platform/screens/SimulatedScreens.h"
#include "platform/screens/VirtualNotch.h"
#include "platform/wake/Wake.h"
#include "platform/windows/DesktopWatch.h"
#include "platform/windows/SimulatedClientWindows.h"
#include "platform/windows/SimulatedWindows.h"
#include "platform/workspace/SimulatedRunningApplications.h"
#include "platform/workspace/SimulatedWorkspace.h"

#include "tests/shell/model/ModelFixture.h"

#include <QIcon>
#include <QPixmap>
#include <QSignalSpy>

namespace vesk::test {

class BarFixture : public ModelFixture {
protected:
    BarFixture()
    {
        defaults->setText(platform::screens::VirtualNotch::settingKey(), platform::screens::VirtualNotch::noScreen());
        screens.setDisplays({laptop()});
    }
    ~BarFixture() override { panel.reset(); }

    static platform::screens::Screen laptop()
    {
        platform::screens::Screen s;
        s.id = QStringLiteral("A1B2C3D4-0000-0000-0000-000000000001");
        s.displayNumber = 1;
        s.connector = QStringLiteral("eDP-1");
        s.localizedName = QStringLiteral("Built-in Display");
        s.builtIn = true;
        s.frame = Rect::make(0, 0, 1440, 900);
        s.visibleFrame = Rect::make(0, 25, 1440, 875);
        return s;
    }

    static platform::screens::Screen monitor()
    {
        platform::screens::Screen s;
        s.id = QStringLiteral("HDMI-1");
        s.displayNumber = 2;
        s.connector = QStringLiteral("HDMI-1");
        s.localizedName = QStringLiteral("HDMI-1");
        s.frame = Rect::make(1440, 0, 1920, 1080);
        s.visibleFrame = Rect::make(1440, 0, 1920, 1080);
        return s;
    }

    // A controller reading what the defaults hold now; not installed.
    DesktopBarController& makeBar()
    {
        panel.reset();
        if (!model)
            make();
        panel = std::make_unique<QuickPanelController>(
            QuickPanelController::Platform{clock, executor, *defaults, screens, windows, pointer, wake,
                [] {
                    QPixmap image(16, 16);
                    image.fill(Qt::black);
                    return QIcon(image);
                },
                &workspace, nullptr, nullptr, nullptr, nullptr, nullptr, &watch, nullptr, &running});
        return panel->desktopBar();
    }

    // The controller installed as the start-up leaves it.
    DesktopBarController& installBar()
    {
        DesktopBarController& bar = makeBar();
        bar.install(*model, *panel);
        settle();
        return bar;
    }

    DesktopBarController& bar() const { return panel->desktopBar(); }

    std::optional<DesktopBarConfiguration> stored() const
    {
        const auto data = defaults->data(DesktopBarController::key);
        return data ? decode<DesktopBarConfiguration>(*data) : std::nullopt;
    }
    void store(const DesktopBarConfiguration& c) { defaults->setData(DesktopBarController::key, encode(c)); }

    // The configuration the bar holds, edited.
    DesktopBarConfiguration shown(const std::function<void(DesktopBarConfiguration&)>& edit) const
    {
        DesktopBarConfiguration c;
        c.enabled = true;
        edit(c);
        return c;
    }

    // The active window of another program: full screen over the whole screen, or an ordinary one.
    void fullScreenWindow(bool on)
    {
        platform::windows::ClientWindow w{77, 4242};
        w.types = {"NORMAL"};
        w.mapped = true;
        w.frame = on ? QRect(0, 0, 1440, 900) : QRect(100, 100, 800, 600);
        if (on)
            w.states = {"FULLSCREEN"};
        clientWindows.setDesktop({77, 0, {w}});
        watch.reread();
        settle();
    }

    platform::screens::SimulatedScreens screens{*defaults};
    platform::windows::SimulatedWindows windows;
    platform::screens::SimulatedPointer pointer;
    platform::wake::SimulatedWake wake;
    platform::workspace::SimulatedWorkspace workspace;
    platform::windows::SimulatedClientWindows clientWindows;
    platform::windows::SimulatedDesktopWatch watch{clientWindows};
    platform::workspace::SimulatedRunningApplications running;
    std::unique_ptr<QuickPanelController> panel;
};

} // namespace vesk::test
