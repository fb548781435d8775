/*
 * Runs MusicSignalView against real PanelServices over a simulated clock, player and audio tap,
 * and checks when a view registers with the spectrum. A test changes the reading, the access, the
 * look or the visibility, and tick() then lets layout, the spectrum's loop and its tap work catch
 * up. The registration, the number of taps and the state of the bars are compared after that. Time
 * stands still between ticks, because the services and the views run on the fixture's clock.
 */
#include "app/music/MusicSignalBars.h"
#include "app/music/MusicSignalView.h"
#include "app/panel/PlaybackWave.h"
#include "app/shell/readings/AudioHardware.h"
#include "platform/audio/SimulatedAudio.h"
#include "platform/audio/SimulatedProcessTaps.h"
#include "tests/panel/MusicFixture.h"
#include "tests/shared/design/ViewRender.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace vesk;
using namespace vesk::test;

namespace {

MusicAppearance look(MusicSignalStyle style)
{
    MusicAppearance appearance;
    appearance.setVisualization(style);
    return appearance;
}

// The panel services of one program with a real spectrum over the simulated tap, and a player
// that runs; the views read the reading and access that the tests set.
class SignalViewFixture : public testing::Test, protected MusicFixture {
protected:
    SignalViewFixture()
    {
        // The taps know the player's pid before a view can register, so a tap for the running
        // player finds its process.
        taps.addProcess(qint32(playerPid));
        audio.setDefaultOutput(audio.addDevice(QStringLiteral("a"), QStringLiteral("A")));
        runPlayer();
        // The spectrum's tap work is queued on control, the one executor that tick() drains. Work
        // queued on executor or actor is not run by tick().
        services = std::make_unique<PanelServices>(PanelServices::Agenda{clock, executor},
            PanelServices::SpectrumPlatform{clock, hardware, taps, control},
            PanelServices::MusicPlatform{players, workspace, *defaults, store, widgets, actor});
        host.window.resize(40, 20);
    }
    // Hands a reading straight to the services, so playing and access can be varied apart from
    // each other. With the default access, false means a paused player that is still connected.
    void setPlaying(bool playing, MusicAccess access = MusicAccess::connected)
    {
        NowPlaying reading;
        reading.title = QStringLiteral("Song");
        reading.isPlaying = playing;
        services->updateMusic(access, reading, false);
    }
    // Lays the views out, and lets the spectrum's loop run and its tap be built or released.
    void tick()
    {
        // Show, hide and layout events go first, so the clock then runs with the view's new
        // visibility. The first drain builds or releases the tap that the loop asked for, and the
        // second round lets the loop meet the result.
        QCoreApplication::processEvents();
        clock.advance(0.05);
        control.drain();
        clock.advance(0.05);
        control.drain();
    }

    platform::executor::QueuedExecutor executor, actor, control;
    std::unique_ptr<platform::defaults::Defaults> defaults =
        platform::defaults::Defaults::isolated(TestEnvironment::current().makeFolder(QStringLiteral("defaults")));
    platform::widgets::SimulatedWidgetCenter widgets;
    platform::audio::SimulatedProcessTaps taps;
    platform::audio::SimulatedAudio audio;
    AudioHardware hardware{audio};
    // Declared after the clock users, taps and hardware it is built from, so it is destroyed
    // before them.
    std::unique_ptr<PanelServices> services;
    test::Host host;
};

} // namespace

// The steps build on one another: each condition is broken alone and then restored, so a
// registration that missed one of them fails at that step by name.
TEST_F(SignalViewFixture, RegistersExactlyWhileItShowsTheSpectrumOfAPlayingPlayer)
{
    setPlaying(false);
    auto view =
        std::make_unique<MusicSignalView>(*services, clock, look(MusicSignalStyle::spectrum), true, &host.window);
    view->resize(34, 14);
    host.window.show();
    MusicSpectrum& spectrum = services->spectrum();
    const QUuid id = view->consumer();
    struct Step {
        const char* what;
        std::function<void()> change;
        bool registered;
    } steps[] = {
        {"shown, paused", [] {}, false},
        {"play", [&] { setPlaying(true); }, true},
        {"surface hidden", [&] { view->setSurfaceVisible(false); }, false},
        {"surface seen", [&] { view->setSurfaceVisible(true); }, true},
        {"reduce motion on", [&] { host.desktop.setReduceMotion(true); }, false},
        {"reduce motion off", [&] { host.desktop.setReduceMotion(false); }, true},
        {"access lost", [&] { setPlaying(true, MusicAccess::denied); }, false},
        {"connected again", [&] { setPlaying(true); }, true},
        {"look turned to motion", [&] { view->setAppearance(look(MusicSignalStyle::motion)); }, false},
        {"look back to spectrum", [&] { view->setAppearance(look(MusicSignalStyle::spectrum)); }, true},
        {"view hidden", [&] { view->hide(); }, false},
        {"view shown", [&] { view->show(); }, true},
    };
    for (const Step& step : steps) {
        step.change();
        tick();
        EXPECT_EQ(spectrum.observes(id), step.registered) << step.what;
        // This view is the sole consumer, so its withdrawal must also release the tap, not just
        // drop the registration.
        EXPECT_EQ(taps.tapCount(), step.registered ? 1u : 0u) << step.what;
        EXPECT_EQ(view->bars().active(), step.registered) << step.what;
        EXPECT_EQ(view->consumer(), id) << "one identifier for the view's life";
    }
    EXPECT_EQ(view->toolTip(), spectrum.explanation());
    EXPECT_EQ(view->accessibleName(), spectrum.explanation());

    // Another player while capturing: the same consumer, registered for the new player before the
    // services drop the old reading.
    std::vector<std::pair<bool, MusicSource>> seen;
    // The lambda runs inside the emit, so it records the registration and the source as they stand
    // at that moment, not after applySelection() has returned.
    QObject::connect(services.get(), &PanelServices::musicSourceChanged,
        [&] { seen.emplace_back(spectrum.observes(id), spectrum.source()); });
    services->applySelection(MusicSourceSelection{MusicSource::spotify, true});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen.front(), std::pair(true, MusicSource::spotify));
    EXPECT_EQ(spectrum.consumerCount(), 0u) << "the services' new reading is not connected";
    // No tick follows: the connected reading registers the view again within the call.
    setPlaying(true);
    EXPECT_TRUE(spectrum.observes(id));
    EXPECT_EQ(spectrum.source(), MusicSource::spotify);

    // A second surface is a second consumer; each end withdraws its own.
    MusicSignalView other(*services, clock, look(MusicSignalStyle::spectrum), true, &host.window);
    // A child created under a window that is already visible stays hidden until it is shown
    // itself.
    other.show();
    EXPECT_NE(other.consumer(), id);
    EXPECT_EQ(spectrum.consumerCount(), 2u);
    view.reset();
    EXPECT_FALSE(spectrum.observes(id));
    EXPECT_EQ(spectrum.consumerCount(), 1u);
}

// The player is playing and connected throughout, so the style alone keeps the view from
// registering and a tap from being built.
TEST_F(SignalViewFixture, MotionAndOffNeverSwitchTheSpectrumOn)
{
    setPlaying(true);
    struct Case {
        MusicSignalStyle style;
        bool wave;
        QString tip;
        QString name;
    } cases[] = {
        {MusicSignalStyle::motion, true, MusicSignalView::motionTip, QStringLiteral("Playback motion")},
        {MusicSignalStyle::off, false, QString(), QStringLiteral("Playback motion")},
    };
    for (const Case& c : cases) {
        MusicSignalView view(*services, clock, look(c.style), true, &host.window);
        view.resize(34, 14);
        host.window.show();
        tick();
        EXPECT_FALSE(services->spectrum().observes(view.consumer()));
        EXPECT_EQ(taps.tapCount(), 0u);
        EXPECT_EQ(view.wave().isVisible(), c.wave);
        EXPECT_FALSE(view.bars().isVisible());
        EXPECT_EQ(view.wave().bars().animating(), c.wave) << "the wave moves while music plays";
        EXPECT_EQ(view.toolTip(), c.tip);
        EXPECT_EQ(view.accessibleName(), c.name);
        // The wave stops and starts with the reading itself, without a tick. Playing is set back
        // to true for the next case.
        setPlaying(false);
        EXPECT_FALSE(view.wave().bars().animating());
        setPlaying(true);
        // With the window hidden again, the next case's show() also shows the view newly made
        // inside it.
        host.window.hide();
    }
    EXPECT_EQ(services->spectrum().consumerCount(), 0u);
}
