// The volume keys end to end: Xvfb, xdotool presses, the grabs on Qt's own X connection, and a
// private PulseAudio null sink read back with pactl. The checks run in a display child.
#include "app/tools/notices/NotchControls.h"
#include "platform/audio/AudioBackend.h"
#include "platform/keys/linux/X11KeyGrabs.h"
#include "platform/power/Backlight.h"

#include "tests/notch/PanelFixture.h"
#include "tests/support/TestServers.h"
#include "tests/support/XKeyGrabber.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace vesk::test {
namespace {

constexpr int patience = 15000;
const QString sink = QStringLiteral("vesk_speakers");

// The sink's level in whole percent as pactl prints it; -1 when it cannot be read.
int sinkPercent()
{
    // The first percentage in the output is taken, so with several channels this is the first
    // one's level. Output without a percentage gives -1 too, which no expected level equals.
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("get-sink-volume"), sink});
    if (!pactl.waitForFinished(10000))
        return -1;
    static const QRegularExpression percent(QStringLiteral("(\\d+)%"));
    const auto match = percent.match(QString::fromLocal8Bit(pactl.readAll()));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

bool xdotoolKey(const QString& keys)
{
    // An exit code of 0 says that the press was sent, not that anyone has handled it; callers wait
    // for the effect.
    return runXClient(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}) == 0;
}

// Real X and PulseAudio traffic meets the fixture's manual clock here: effects in the sink are
// waited for, while glances and the grab poll move only with advance().
class MediaKeysX11 : public PanelFixture {
protected:
    // The panel and the model belong to the base class and would outlive this class's members. The
    // model uses the audio hardware by reference, so it has to go first, and the controls,
    // installed on both, before either.
    void TearDown() override
    {
        controls.reset();
        panel.reset();
        model.reset();
    }

    bool until(const std::function<bool()>& done)
    {
        return QTest::qWaitFor(
            [&] {
                // The fixture's pending work is run before each check, so a change that has
                // arrived from PulseAudio can reach the model.
                settle();
                return done();
            },
            patience);
    }

    // Declared before the hardware, which is built on this backend's objects and so must be
    // destroyed earlier.
    platform::audio::AudioBackend backend;
    std::unique_ptr<AudioHardware> pulse;
    platform::power::SimulatedBacklight backlight;
    std::unique_ptr<platform::keys::X11KeyGrabs> keys;
    std::unique_ptr<NotchControls> controls;
};

TEST_F(MediaKeysX11, TheVolumeKeyStepsTheSinkAndAnotherHolderIsWaitedFor)
{
    // The parent process only starts the two servers and runs this same test again in a child;
    // everything below this block happens in the child. The servers are locals of the parent, so
    // they live until the child is done.
    if (!isDisplayChild()) {
        PrivatePulseServer server{std::vector<PrivatePulseServer::NullSink>{{sink, QStringLiteral("Speakers")}}};
        ASSERT_TRUE(server.start()) << server.error().toStdString();
        PrivateDisplay display;
        // A display that cannot start skips the test, while a failing PulseAudio server above
        // fails it.
        if (!display.start(QStringLiteral("1280x800")))
            GTEST_SKIP() << display.error().toStdString();
        QProcessEnvironment env;
        // PulseAudio clients read this variable, so both the backend and pactl in the child talk
        // to the private server.
        env.insert(QStringLiteral("PULSE_SERVER"), server.serverAddress());
        return runInDisplayChild(display, env);
    }
    backend = platform::audio::AudioBackend::make(platform::Services(QString()));
    // With the simulated backend the model would never follow pactl, and the later waits would
    // fail without a clear reason.
    ASSERT_FALSE(backend.simulated);
    pulse = std::make_unique<AudioHardware>(*backend.objects);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pulse->outputs().size() == 1; }, patience));
    ASSERT_EQ(QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("set-default-sink"), sink}), 0);
    ASSERT_EQ(
        QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("set-sink-volume"), sink, QStringLiteral("50%")}),
        0);
    model = std::make_unique<VeskModel>(VeskModel::Platform{clock, executor, *defaults, *pulse, power, performance,
        network, volumes, widgets, store, VeskSnapshot::groupID(), false});
    model->startObservingAudioOutput();
    // Half is exactly 8/16, a point on the step grid, so the levels expected below follow from it.
    // The model must have read it before a key is pressed.
    ASSERT_TRUE(until([&] { return model->audio().adjustable && model->audio().volume == 0.5; }));
    makePanel().install(*model, [](Module) {});
    settle();
    ASSERT_TRUE(panel->glances().canShowGlance());

    keys = std::make_unique<platform::keys::X11KeyGrabs>();
    ASSERT_TRUE(keys->available());
    controls = std::make_unique<NotchControls>(*defaults, clock, *keys, backlight);
    controls->install(*model, *panel);
    controls->setWanted(true);
    // Nothing asks for access, so every chord the controls wanted is held before the first press.
    ASSERT_FALSE(controls->needsAccess());

    ASSERT_TRUE(xdotoolKey(QStringLiteral("XF86AudioRaiseVolume")));
    // One step from 8/16 is 9/16, or 56.25 percent, which pactl prints as 56.
    EXPECT_TRUE(until([&] { return sinkPercent() == 56; })) << sinkPercent();
    EXPECT_EQ(panel->glances().glance(), QuickPanelController::Glance::sound(56, false));

    // Control is never grabbed: the key goes to the desktop and the level stays.
    advance(5);
    ASSERT_TRUE(xdotoolKey(QStringLiteral("ctrl+XF86AudioRaiseVolume")));
    // A wrong step would take a moment to reach the sink, so real time passes before the level is
    // compared.
    QTest::qWait(500);
    settle();
    EXPECT_EQ(sinkPercent(), 56);
    EXPECT_FALSE(panel->glances().glance());

    // The desktop's handler holds the key first; once it lets go, one poll takes it over.
    controls->setWanted(false);
    // The controls let go first, because X refuses a grab on a key and modifiers that another
    // client already holds.
    XKeyGrabber desktop;
    ASSERT_TRUE(desktop.grab(platform::keys::keysym::audioRaiseVolume));
    controls->setWanted(true);
    EXPECT_TRUE(controls->needsAccess());
    desktop.releaseAll();
    advance(NotchControls::accessPoll);
    EXPECT_FALSE(controls->needsAccess());
    ASSERT_TRUE(xdotoolKey(QStringLiteral("XF86AudioRaiseVolume")));
    // From 9/16 the step leads to 10/16, or 62.5 percent, printed as 63.
    EXPECT_TRUE(until([&] { return sinkPercent() == 63; })) << sinkPercent();
}

} // namespace
} // namespace vesk::test
