// The panel services against a real player: mpv's state shown and controlled through `command`.
#include "app/desktop-music/DesktopMusicStore.h"
#include "app/panel/PanelServices.h"
#include "platform/defaults/Defaults.h"
#include "platform/widgets/SimulatedWidgetCenter.h"
#include "platform/workspace/SimulatedWorkspace.h"
#include "shared/VeskSnapshot.h"
#include "tests/music/MpvPlayer.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

class MpvServices : public test::MpvPlayer {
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
        // As the main program does: only the chosen player's notices reach the services.
        QObject::connect(players.get(), &platform::players::Players::playerChanged, services.get(), [this](qint64 pid) {
            if (services->musicPID() == pid)
                services->musicChangedExternally();
        });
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
        platform::defaults::Defaults::isolated(test::TestEnvironment::current().makeFolder(QStringLiteral("settings")));
    DesktopMusicStore store{VeskSnapshot::file()};
    platform::widgets::SimulatedWidgetCenter widgets;
    std::unique_ptr<PanelServices> services;
};

TEST_F(MpvServices, ShowsThePlayingTrackAndControlsIt)
{
    ASSERT_TRUE(
        playerctlSees({QStringLiteral("metadata"), QStringLiteral("mpris:length")}, QStringLiteral("60000000")));
    services->refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return services->musicAccess() == MusicAccess::connected; }, 5000));
    EXPECT_EQ(services->musicReading(), (InstrumentReading{"Tone Song", "Test Artist", std::nullopt, {}}));
    EXPECT_EQ(services->musicPlaying(), true);

    ASSERT_TRUE(commanded(PlaybackAction::toggle()));
    EXPECT_EQ(services->musicNotice(), std::nullopt);
    EXPECT_EQ(services->musicPlaying(), false);
    EXPECT_EQ(playerctl({QStringLiteral("status")}), QStringLiteral("Paused"));

    ASSERT_TRUE(commanded(PlaybackAction::seek(20)));
    EXPECT_NEAR(services->playback().elapsed, 20, 0.5);
    ASSERT_TRUE(services->musicPosition());
    EXPECT_EQ(services->musicPosition()->duration, services->playback().duration);

    // Another client resumes it; the player's notice brings the change without a periodic read.
    playerctl({QStringLiteral("play")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return services->musicPlaying() == true; }, 5000));
}

} // namespace
} // namespace vesk
