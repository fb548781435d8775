// A volume change made by another client on a private PulseAudio server shows as a sound glance.
#include "platform/audio/AudioBackend.h"

#include "tests/notch/PanelFixture.h"
#include "tests/support/TestServers.h"

#include <QTest>

#include <cmath>

namespace vesk::test {
namespace {

// Milliseconds, the limit for each wait on the real server.
constexpr int patience = 15000;

class GlancesPulse : public PanelFixture {
protected:
    // The panel and the model live in the base fixture and would outlive this class's audio
    // hardware, which the model was given by reference. They are dropped here while it still
    // exists.
    void TearDown() override
    {
        panel.reset();
        model.reset();
        qputenv("PULSE_SERVER", m_savedServer);
    }

    // Runs settle() before each look, so work the panel has queued is done when the condition is
    // read.
    bool until(const std::function<bool()>& done)
    {
        return QTest::qWaitFor(
            [&] {
                settle();
                return done();
            },
            patience);
    }

    PrivatePulseServer server{
        std::vector<PrivatePulseServer::NullSink>{{QStringLiteral("vesk_speakers"), QStringLiteral("Speakers")}}};
    platform::audio::AudioBackend backend;
    // Declared after the backend it is built on, so it is destroyed first.
    std::unique_ptr<AudioHardware> pulse;
    // Taken while the fixture is constructed, before the test exports the private server's
    // address.
    QByteArray m_savedServer = qgetenv("PULSE_SERVER");
};

TEST_F(GlancesPulse, AVolumeChangeWithPactlShowsTheNewLevel)
{
    server.exportEnvironment();
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    backend = platform::audio::AudioBackend::make(platform::Services(QString()));
    // A simulated backend would not hear pactl, and the waits below would only run out.
    ASSERT_FALSE(backend.simulated);
    pulse = std::make_unique<AudioHardware>(*backend.objects);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pulse->outputs().size() == 1; }, patience));
    server.pactl({QStringLiteral("set-default-sink"), QStringLiteral("vesk_speakers")});
    server.pactl({QStringLiteral("set-sink-volume"), QStringLiteral("vesk_speakers"), QStringLiteral("20%")});
    model = std::make_unique<VeskModel>(VeskModel::Platform{clock, executor, *defaults, *pulse, power, performance,
        network, volumes, widgets, store, VeskSnapshot::groupID(), false});
    model->startObservingAudioOutput();
    // The panel comes once the model has heard the 20% set above, or that notice would be a glance.
    ASSERT_TRUE(until([&] {
        const AudioState& audio = model->audio();
        // The level is a fraction, so it is rounded: 0.19999 times 100 is 19.999 and counts as 20,
        // where cutting it off would give 19.
        return audio.device().has_value() && audio.volume && std::lround(*audio.volume * 100) == 20;
    }));
    makePanel().install(*model, [](Module) {});
    settle();
    ASSERT_TRUE(panel->glances().canShowGlance());
    ASSERT_FALSE(panel->glances().glance());

    ASSERT_EQ(
        server.pactl({QStringLiteral("set-sink-volume"), QStringLiteral("vesk_speakers"), QStringLiteral("63%")}), 0);
    EXPECT_TRUE(until([&] { return panel->glances().glance() == QuickPanelController::Glance::sound(63, false); }))
        << (panel->glances().glance() ? panel->glances().glance()->title().toStdString() : "no glance");

    ASSERT_EQ(server.pactl({QStringLiteral("set-sink-mute"), QStringLiteral("vesk_speakers"), QStringLiteral("1")}), 0);
    // Muting keeps the level, so the glance still says 63 and only its flag changes.
    EXPECT_TRUE(until([&] { return panel->glances().glance() == QuickPanelController::Glance::sound(63, true); }));
}

} // namespace
} // namespace vesk::test
