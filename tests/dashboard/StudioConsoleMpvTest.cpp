// The studio console on real parts: mpv over MPRIS on a private bus, and the model's sound on the
// same private PulseAudio server mpv plays into.
#include "app/dashboard/StudioConsole.h"
#include "app/desktop-music/DesktopMusicStore.h"
#include "app/music/MusicPlaybackControls.h"
#include "app/panel/MusicTile.h"
#include "app/panel/PanelServices.h"
#include "platform/defaults/Defaults.h"
#include "app/shell/VeskModel.h"
#include "app/shell/readings/AudioHardware.h"
#include "platform/audio/AudioBackend.h"
#include "platform/executor/ThreadPoolExecutor.h"
#include "platform/network/SimulatedNetwork.h"
#include "platform/performance/SimulatedPerformance.h"
#include "platform/power/SimulatedPower.h"
#include "platform/volumes/SimulatedVolumes.h"
#include "platform/widgets/SimulatedWidgetCenter.h"
#include "platform/windows/SimulatedWindows.h"
#include "platform/workspace/SimulatedWorkspace.h"
#include "shared/design/Dial.h"
#include "shared/VeskSnapshot.h"
#include "shared/design/FittedLabel.h"
#include "tests/music/MpvPlayer.h"
#include "tests/shared/design/ViewRender.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace vesk {
namespace {

// Runs the console against a real player and a real sound server, with the other platform services
// simulated. Results are checked from outside the program, through playerctl and pactl, so a model
// that only believed it had sent a command would fail.
class StudioConsoleMpv : public test::MpvPlayer {
protected:
    void SetUp() override
    {
        MpvPlayer::SetUp();
        // A skip or fatal failure in the base returns only from the base's SetUp, so it has to be
        // asked for here. TearDown still runs afterwards, when the smart pointers made below are
        // null and their resets do nothing.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Read before the export below can replace it. A null array means the variable was not set
        // at all, which differs from set but empty, and TearDown tells the two apart.
        savedServer = qgetenv("PULSE_SERVER");
        pulse.exportEnvironment();
        backend = std::make_unique<platform::audio::AudioBackend>(
            platform::audio::AudioBackend::make(platform::Services(QString())));
        // On a simulated backend the dial would turn a volume that pactl never sees.
        ASSERT_FALSE(backend->simulated);
        hardware = std::make_unique<AudioHardware>(*backend->objects);
        applications.install(QStringLiteral("mpv.desktop"), QStringLiteral("mpv Media Player"));
        // Stored before the model is built, so the choice of player is already there when the
        // model first looks for it.
        ASSERT_TRUE(store.write(
            MusicSourceSelection{MusicSource::appleMusic, true}, DesktopMusicStore::Key::musicSourceSelection));
        model = std::make_unique<VeskModel>(VeskModel::Platform{clock, executor, *defaults, *hardware, power,
            performance, network, volumes, widgets, store, VeskSnapshot::groupID(), false, nullptr, nullptr, nullptr,
            players.get(), &applications, &musicActor});
        // The dashboard is open: the model's loop reads the player and the sound.
        model->setDashboardActive(true);
    }
    void TearDown() override
    {
        // The order matters. The console goes while its parent window still exists, since the
        // window would otherwise delete it and leave this pointer dangling. The model follows its
        // views, then both executors drain, so no task still running can reach the hardware or
        // backend released after them.
        console.reset();
        host.reset();
        model.reset();
        musicActor.waitForDone();
        executor.waitForDone();
        hardware.reset();
        backend.reset();
        if (!savedServer.isNull())
            qputenv("PULSE_SERVER", savedServer);
        MpvPlayer::TearDown();
    }

    // The default sink's volume in percent, as pactl reads it.
    int sinkPercent() const
    {
        QString output;
        pulse.pactl({QStringLiteral("get-sink-volume"), QStringLiteral("@DEFAULT_SINK@")}, &output);
        // Takes the first percentage in the output, which is the first channel's. From
        // "front-left: 19661 / 30% / -31.37 dB" it captures 30. Without a match the result is -1,
        // which equals no real volume, so a caller waiting for a value keeps waiting.
        const auto match = QRegularExpression(QStringLiteral("(\\d+)%")).match(output);
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    }

    QByteArray savedServer;
    std::unique_ptr<platform::audio::AudioBackend> backend;
    std::unique_ptr<AudioHardware> hardware;
    platform::executor::ThreadPoolExecutor executor;
    platform::executor::ThreadPoolExecutor musicActor{1};
    std::unique_ptr<platform::defaults::Defaults> defaults =
        platform::defaults::Defaults::isolated(test::TestEnvironment::current().makeFolder(QStringLiteral("settings")));
    platform::power::SimulatedPower power;
    platform::performance::SimulatedPerformance performance;
    platform::network::SimulatedNetwork network;
    platform::volumes::SimulatedVolumes volumes;
    platform::widgets::SimulatedWidgetCenter widgets;
    platform::workspace::SimulatedWorkspace applications;
    platform::windows::SimulatedWindows windows;
    DesktopMusicStore store{VeskSnapshot::file()};
    std::unique_ptr<VeskModel> model;
    std::unique_ptr<test::Host> host;
    std::unique_ptr<StudioConsole> console;
};

TEST_F(StudioConsoleMpv, ShowsThePlayingTrackPausesItAndTurnsTheServersVolume)
{
    host = std::make_unique<test::Host>(VeskFinish::graphite, ColorScheme::dark);
    console = std::make_unique<StudioConsole>(*model, clock, &windows, &host->window);
    console->resize(800, console->sizeHint().height());
    host->window.resize(800, console->sizeHint().height());
    host->window.show();
    model->services().refresh();
    // Looks the label up afresh on each call and gives an empty string while there is none, so it
    // can be polled before the tile has been filled.
    const auto title = [&] {
        const auto* text = console->studioTile()->findChild<FittedLabel*>(QStringLiteral("music-title"));
        return text ? text->text() : QString();
    };
    // Waits for both the body and the title, as the player is read in the background. The 15000 ms
    // are only a ceiling: the wait ends as soon as the condition holds.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return console->body() == StudioConsole::Body::playing && title() == QStringLiteral("Tone Song"); },
        15000))
        << title().toStdString();
    test::render(*console, QStringLiteral("studio-console-mpv"));

    auto* controls = console->studioTile()->findChild<MusicPlaybackControls*>();
    ASSERT_NE(controls, nullptr);
    controls->toggle().click();
    // Asks the player itself rather than the button, which could change its look without the
    // player having paused.
    EXPECT_TRUE(playerctlSees({QStringLiteral("status")}, QStringLiteral("Paused")));

    // The dial turns the server's default sink once the model has read it as adjustable.
    ASSERT_TRUE(QTest::qWaitFor([&] { return console->dial()->adjustable(); }, 15000));
    EXPECT_NE(console->deviceText(), QStringLiteral("Output unavailable"));
    // The dial works in fractions and pactl in percent, so 0.3 has to arrive as 30. The change
    // reaches the server some time after the request, hence the wait.
    console->dial()->request(0.3);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sinkPercent() == 30; }, 15000)) << sinkPercent();
}

} // namespace
} // namespace vesk
