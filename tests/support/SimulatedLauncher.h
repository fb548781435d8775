#pragma once

#include "app/tools/launcher/LauncherController.h"
#include "platform/keys/SimulatedKeyGrabs.h"
#include "platform/power/SimulatedKeepAwake.h"
#include "platform/screens/SimulatedColorSampler.h"
#include "platform/windows/SimulatedClientWindows.h"
#include "platform/workspace/SimulatedWorkspace.h"
#include "tests/support/TestEnvironment.h"

#include <QClipboard>
#include <QGuiApplication>

namespace vesk::test {

// What the launcher needs beyond the clock, executor, defaults, screens, pointer and windows a
// fixture has already: simulated keys, applications, keep-awake and colour picker, the process's
// clipboard and the test's home.
struct SimulatedLauncher {
    platform::keys::SimulatedKeyGrabs keys;
    platform::workspace::SimulatedWorkspace workspace;
    platform::windows::SimulatedClientWindows clientWindows;
    platform::power::SimulatedKeepAwake keepAwake;
    platform::screens::SimulatedColorSampler sampler;

    LauncherController::Platform platform(platform::clock::Clock& clock, platform::executor::Executor& executor,
        platform::defaults::Defaults& defaults, platform::screens::Screens& screens,
        platform::screens::Pointer& pointer, platform::windows::Windows& windows)
    {
        const auto& environment = TestEnvironment::current();
        return {clock, executor, defaults, keys, screens, pointer, windows, workspace, clientWindows, keepAwake,
            sampler, *QGuiApplication::clipboard(), environment.home(), environment.dataHome()};
    }
};

} // namespace vesk::test
