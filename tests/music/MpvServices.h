#pragma once

// The panel services of the main program against mpv on its private bus, music on for the
// desktop's default player.
#include "app/desktop-music/DesktopMusicStore.h"
#include "app/panel/PanelServices.h"
#include "platform/defaults/Defaults.h"
#include "platform/widgets/SimulatedWidgetCenter.h"
#include "platform/workspace/SimulatedWorkspace.h"
#include "shared/VeskSnapshot.h"
#include "tests/music/MpvPlayer.h"

namespace vesk::test {

class MpvServices : public MpvPlayer {
protected:
    void SetUp() override
    {
        MpvPlayer::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        workspace.install(QStringLiteral("mpv.desktop"));
        ASSERT_TRUE(store.write(
            MusicSourceSelection{MusicSource::appleMusic, true}, DesktopMusicStore::Key::musicSourceSelection));
        services = std::make_unique<PanelServices>(PanelServices::Agenda{clock, executor}, std::nullopt,
            PanelServices::MusicPlatform{*players, workspace, *defaults, store, widgets, actor, false});
        // As the notch does while it shows music: the chosen player's notices reach the services.
        services->setPlayerNoticesWanted(true);
    }
    void TearDown() override
    {
        services.reset();
        executor.waitForDone();
        MpvPlayer::TearDown();
    }

    // Sends the action and waits for the services to confirm it.
    bool commanded(const PlaybackAction& action)
    {
        return services->command(action) && QTest::qWaitFor([&] { return !services->musicBusy(); }, 5000);
    }

    platform::executor::ThreadPoolExecutor executor;
    platform::workspace::SimulatedWorkspace workspace;
    std::unique_ptr<platform::defaults::Defaults> defaults =
        platform::defaults::Defaults::isolated(TestEnvironment::current().makeFolder(QStringLiteral("settings")));
    DesktopMusicStore store{VeskSnapshot::file()};
    platform::widgets::SimulatedWidgetCenter widgets;
    std::unique_ptr<PanelServices> services;
};

} // namespace vesk::test
