#pragma once

// The notch panel installed on the central model, with simulated screens, windows, pointer and
// wake and the manual clock; the built-in display carries the virtual notch.
#include "app/notch/QuickPanelWindow.h"
#include "platform/screens/VirtualNotch.h"

#include "tests/notch/LayoutsFixture.h"

namespace vesk::test {

class PanelFixture : public LayoutsFixture {
protected:
    using Mode = QuickPanelController::Mode;

    QuickPanelController& panelWith(const std::vector<Module>& modules)
    {
        NotchPresets presets;
        presets.manual = modules;
        storePresets(presets);
        return installPanel();
    }

    QuickPanelWindow& strip() const { return *panel->placement().bridgeWindow(); }
    QuickPanelWindow& window() const { return *panel->placement().window(); }

    // The virtual notch's strip on a screen: the 200-point gap widened by a 24-point shoulder each
    // side, 32 points high at the top.
    static Rect bridge(const Rect& frame)
    {
        const double gapLeft = frame.midX() - platform::screens::VirtualNotch::gapWidth / 2;
        return Rect::make(gapLeft - 24, frame.maxY() - 32, platform::screens::VirtualNotch::gapWidth + 48, 32);
    }

    static Point middle(const Rect& r) { return {r.midX(), r.midY()}; }

    // Brings the pointer from outside onto the strip and rests it there long enough to open the panel.
    void hoverOpen()
    {
        pointer.setLocation({1, 1});
        panel->placement().notchPointerChanged(false);
        pointer.setLocation(middle(strip().frame()));
        panel->placement().notchPointerChanged(true);
        advance(NotchPlacement::hoverOpenDelay + 0.001);
        ASSERT_EQ(panel->placement().mode(), Mode::hovering);
    }

    static platform::screens::Screen external(double x)
    {
        platform::screens::Screen s;
        s.id = QStringLiteral("HDMI-1");
        s.displayNumber = 2;
        s.connector = QStringLiteral("HDMI-1");
        s.localizedName = QStringLiteral("HDMI-1");
        s.frame = Rect::make(x, 0, 1920, 1080);
        s.visibleFrame = Rect::make(x, 0, 1920, 1050);
        return s;
    }
};

} // namespace vesk::test
