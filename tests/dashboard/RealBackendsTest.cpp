// The audio section on a private PulseAudio server and the power section on the kernel's power
// supply files, each through the model and the real backend.
#include "app/dashboard/AudioSection.h"
#include "app/dashboard/DashboardInstrument.h"
#include "app/dashboard/PowerSection.h"
#include "platform/audio/AudioBackend.h"
#include "platform/power/linux/LinuxPower.h"
#include "shared/design/ControlButton.h"
#include "shared/design/DetailRow.h"
#include "tests/dashboard/SectionFixture.h"
#include "tests/support/TestServers.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QSlider>
#include <QTest>

using namespace vesk;
using namespace vesk::test;

namespace {

// Checks a section against what lies behind its backend: widget changes are read back with pactl,
// and changes made with pactl or in the supply files must show up in the widgets. The sound server
// answers in real time while the model runs on a simulated clock and a queued executor, so the
// audio test polls with waitFor, which moves all of them. The power test only needs simulated
// time, as its files are read on the spot. In both, the backend comes first, then the model, then
// the section. The constant is the limit of a wait in milliseconds.
constexpr int patience = 15000;

// Trimming drops the final line break, so a whole answer can be compared, as with "Mute: yes". The
// outcome of the call is not reported; callers judge by the text alone.
QString pactlAnswer(const PrivatePulseServer& server, const QStringList& arguments)
{
    QString output;
    server.pactl(arguments, &output);
    return output.trimmed();
}

// Returns void because the ASSERT macros need it. A failed one leaves only this function, and the
// calling test runs on.
void rewrite(const QString& path, const QByteArray& from, const QByteArray& to)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    file.close();
    // Without this, a pattern missing from the file would leave the text as it was, and the
    // failure would only show later in the section.
    ASSERT_TRUE(text.contains(from)) << path.toStdString();
    text.replace(from, to);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The destructor closes the file on return, which flushes the text before the next reading.
    file.write(text);
}

} // namespace

class RealBackends : public SectionFixture {
protected:
    void TearDown() override
    {
        // The window holds the section built on realModel, so it goes first. Left to the
        // destructors, the model would go first, as it is a member of the derived class.
        host.reset();
        realModel.reset();
        if (!savedServer.isNull())
            qputenv("PULSE_SERVER", savedServer);
    }

    // Runs the event loop and the queued work until `done` holds, or fails after a while.
    bool waitFor(const std::function<bool()>& done)
    {
        QDeadlineTimer deadline(patience);
        // The condition is tested before the deadline, so one that already holds returns at once,
        // and one met during the last turn still counts.
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            // Each turn waits 10 ms of real time and then moves the simulated clock by 0.05 s. The
            // full 15 seconds allow at most 1500 turns, or 75 simulated seconds.
            QTest::qWait(10);
            executor.drain();
            clock.advance(0.05); // the sound output's pauses between writes pass
        }
        return true;
    }

    // Only the sound and the battery come from the test; the other parts are the fixture's, so
    // each test brings in one real backend.
    VeskModel& makeWith(AudioHardware& sound, platform::power::Power& battery)
    {
        realModel = std::make_unique<VeskModel>(VeskModel::Platform{clock, executor, *defaults, sound, battery,
            performance, network, volumes, widgets, store, VeskSnapshot::groupID(), false});
        return *realModel;
    }

    QByteArray savedServer;
    std::unique_ptr<VeskModel> realModel;
};

TEST_F(RealBackends, AudioSectionDrivesTheSoundServer)
{
    PrivatePulseServer server({{QStringLiteral("vesk_desk"), QStringLiteral("Desk Speakers")},
        {QStringLiteral("vesk_phones"), QStringLiteral("Headphones")}});
    // Read before exportEnvironment changes the environment, so that TearDown has the earlier
    // value to put back.
    savedServer = qgetenv("PULSE_SERVER");
    server.exportEnvironment();
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    server.pactl({QStringLiteral("set-default-sink"), QStringLiteral("vesk_desk")});
    platform::audio::AudioBackend backend = platform::audio::AudioBackend::make(platform::Services(QString()));
    // A simulated backend would never reach the private server, so nothing after this would mean
    // anything.
    ASSERT_FALSE(backend.simulated);
    AudioHardware sound(*backend.objects);
    VeskModel& real = makeWith(sound, ModelFixture::power);
    real.startObservingAudioOutput();
    ASSERT_TRUE(waitFor([&] { return real.audio().outputs.size() == 2 && real.audio().device(); }));

    AudioSection& section = place<AudioSection>([&] { return new AudioSection(real); });
    EXPECT_EQ(section.instrument()->detailText(), QStringLiteral("Desk Speakers"));
    ASSERT_NE(section.volumeSlider(), nullptr);

    // The slider counts in thousandths, so 250 is 25% and the 600 expected later is 60%. The write
    // is held back for volumeWritePause, hence the advance that follows.
    section.volumeSlider()->setValue(250);
    advance(VeskModel::volumeWritePause);
    EXPECT_TRUE(waitFor([&] {
        // The spaces around the number keep 125% from matching.
        return pactlAnswer(server, {QStringLiteral("get-sink-volume"), QStringLiteral("vesk_desk")})
            .contains(QStringLiteral(" 25% "));
    })) << pactlAnswer(server, {QStringLiteral("get-sink-volume"), QStringLiteral("vesk_desk")}).toStdString();

    section.muteButton()->click();
    EXPECT_TRUE(waitFor([&] {
        return pactlAnswer(server, {QStringLiteral("get-sink-mute"), QStringLiteral("vesk_desk")})
            == QStringLiteral("Mute: yes");
    }));
    EXPECT_TRUE(waitFor([&] { return section.muteState() == QStringLiteral("On"); }));
    EXPECT_EQ(section.muteButton()->accessibleName(), QStringLiteral("Unmute output"));

    // Another client's change reaches the section through the server's notices.
    server.pactl({QStringLiteral("set-sink-volume"), QStringLiteral("vesk_desk"), QStringLiteral("60%")});
    server.pactl({QStringLiteral("set-sink-mute"), QStringLiteral("vesk_desk"), QStringLiteral("0")});
    EXPECT_TRUE(waitFor([&] { return section.volumeSlider()->value() == 600; })) << section.volumeSlider()->value();
    EXPECT_TRUE(waitFor([&] { return section.instrument()->reading().value == QStringLiteral("60%"); }));
    renderWindow(QStringLiteral("dashboard-audio-pulse"));
}

TEST_F(RealBackends, PowerSectionReadsTheKernelsBattery)
{
    // A charging laptop's supply files, copied so the test can change them.
    const QString root = TestEnvironment::current().makeFolder(QStringLiteral("xps"));
    // The "/." at the end of the source copies the folder's contents into the existing root, so
    // the files lie at root/sys and not one folder deeper.
    ASSERT_EQ(QProcess::execute(QStringLiteral("cp"),
                  {QStringLiteral("-a"), QStringLiteral(VESK_TEST_SOURCE_DIR "/platform/power/fixtures/xps-charging/."),
                      root}),
        0);
    platform::power::LinuxPower battery(clock, root);
    VeskModel& real = makeWith(hardware, battery);
    PowerSection& section = place<PowerSection>([&] { return new PowerSection(real); });
    real.setDashboardActive(true);
    settle();

    EXPECT_EQ(section.instrument()->reading().value, QStringLiteral("69%"));
    EXPECT_EQ(section.instrument()->detailText(), QStringLiteral("Charging"));
    ASSERT_NE(section.row(QStringLiteral("Time to full")), nullptr);
    EXPECT_EQ(section.row(QStringLiteral("Time to full"))->value(), QStringLiteral("0h 45m"));
    EXPECT_EQ(section.row(QStringLiteral("Capacity estimate"))->value(), QStringLiteral("89%"));
    EXPECT_EQ(section.row(QStringLiteral("Condition"))->value(), QStringLiteral("Unavailable"));
    renderWindow(QStringLiteral("dashboard-power-sysfs-charging"));

    // Unplugged: the supply files change and the next reading follows them.
    rewrite(root + QStringLiteral("/sys/class/power_supply/BAT0/uevent"), "POWER_SUPPLY_STATUS=Charging",
        "POWER_SUPPLY_STATUS=Discharging");
    rewrite(
        root + QStringLiteral("/sys/class/power_supply/AC/uevent"), "POWER_SUPPLY_ONLINE=1", "POWER_SUPPLY_ONLINE=0");
    // Twelve simulated seconds let the next periodic reading come due without any real waiting.
    for (int second = 0; second < 12; ++second)
        advance(1);
    // The rows are looked up again by title, as the set of rows depends on the battery's state:
    // one is gone and the other has appeared.
    EXPECT_EQ(section.row(QStringLiteral("Time to full")), nullptr);
    ASSERT_NE(section.row(QStringLiteral("Time remaining")), nullptr);
    EXPECT_EQ(section.instrument()->detailText(), QStringLiteral("On battery"));
}
