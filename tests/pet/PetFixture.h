/*
 * Supplies the simulated platform that pet tests run on: a manual clock, isolated defaults, one
 * screen with a panel, simulated windows and a counting pointer. PetPlatform owns them together,
 * and a test changes them directly to play the desktop's part.
 */
#pragma once

#include "platform/clock/ManualClock.h"
#include "platform/defaults/Defaults.h"
#include "platform/screens/Pointer.h"
#include "platform/screens/SimulatedScreens.h"
#include "platform/windows/SimulatedWindows.h"
#include "tests/support/TestEnvironment.h"

#include <memory>

namespace vesk::test {

// A pointer that counts how often it is read.
class CountingPointer final : public platform::screens::Pointer {
public:
    Point location() const override
    {
        ++reads;
        return at;
    }
    bool buttonsPressed() const override { return false; }
    // Far outside the 1512 by 982 screen, so the pointer is over nothing until a test moves it.
    Point at{5000, 5000};
    mutable int reads = 0;
};

// One 1512 by 982 screen whose panel reserves 80 points at the bottom.
inline platform::screens::Screen panelScreen()
{
    platform::screens::Screen screen;
    screen.id = QStringLiteral("6C1B0C0E-0000-4000-8000-00000000D15A");
    screen.displayNumber = 7;
    screen.localizedName = QStringLiteral("Test Display");
    screen.frame = Rect::make(0, 0, 1512, 982);
    // y grows upwards: the area spans 80 to 949, which also leaves 33 points free at the top.
    screen.visibleFrame = Rect::make(0, 80, 1512, 869);
    screen.backingScaleFactor = 1;
    return screen;
}

struct PetPlatform {
    PetPlatform() { screens.setDisplays({panelScreen()}); }
    platform::clock::ManualClock clock;
    std::unique_ptr<platform::defaults::Defaults> defaults =
        platform::defaults::Defaults::isolated(TestEnvironment::current().makeFolder(QStringLiteral("defaults")));
    // Holds on to *defaults, so defaults must stay declared above it.
    platform::screens::SimulatedScreens screens{*defaults};
    platform::windows::SimulatedWindows windows;
    CountingPointer pointer;
};

} // namespace vesk::test
