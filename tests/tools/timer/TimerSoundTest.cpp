// The end-of-timer sound: its setting under the defaults, and the chime on the sound server.
#include "app/tools/timer/TimerAlert.h"
#include "app/tools/timer/TimerSoundSetting.h"
#include "platform/defaults/Defaults.h"
#include "platform/sounds/Sounds.h"
#include "platform/sounds/ModuleSounds.h"

#include "tests/support/TestEnvironment.h"
#include "tests/support/TestServers.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace vesk;

namespace {

std::unique_ptr<platform::defaults::Defaults> isolatedDefaults()
{
    return platform::defaults::Defaults::isolated(
        test::TestEnvironment::current().makeFolder(QStringLiteral("defaults")));
}

} // namespace

TEST(TimerSoundSetting, ReadsOnUnlessABooleanFalseIsStored)
{
    struct Case {
        const char* what;
        void (*store)(platform::defaults::Defaults&);
        bool on;
    };
    const Case cases[] = {
        {"nothing stored", [](platform::defaults::Defaults&) {}, true},
        {"false", [](platform::defaults::Defaults& d) { d.setBoolean(TimerSoundSetting::key, false); }, false},
        {"true", [](platform::defaults::Defaults& d) { d.setBoolean(TimerSoundSetting::key, true); }, true},
        {"the text no",
            [](platform::defaults::Defaults& d) { d.setText(TimerSoundSetting::key, QStringLiteral("no")); }, true},
        {"the number 0", [](platform::defaults::Defaults& d) { d.setInteger(TimerSoundSetting::key, 0); }, true},
    };
    for (const Case& c : cases) {
        auto defaults = isolatedDefaults();
        c.store(*defaults);
        EXPECT_EQ(TimerSoundSetting(*defaults).on(), c.on) << c.what;
    }
}

TEST(TimerSoundSetting, EveryWriteReachesTheDefaultsButOnlyAChangeIsTold)
{
    auto defaults = isolatedDefaults();
    defaults->setText(TimerSoundSetting::key, QStringLiteral("no"));
    TimerSoundSetting setting(*defaults);
    QSignalSpy told(&setting, &TimerSoundSetting::onChanged);
    setting.setOn(true); // unchanged: nobody is told, the Boolean is written all the same
    EXPECT_EQ(told.count(), 0);
    EXPECT_EQ(defaults->boolean(TimerSoundSetting::key), true);
    setting.setOn(false);
    ASSERT_EQ(told.count(), 1);
    EXPECT_EQ(told.front().front().toBool(), false);
    EXPECT_EQ(defaults->boolean(TimerSoundSetting::key), false);
}

TEST(TimerAlert, RingsTheThemesChimeOnlyWhileTheSettingIsOn)
{
    auto defaults = isolatedDefaults();
    TimerSoundSetting setting(*defaults);
    platform::sounds::SimulatedSounds sounds;
    TimerAlert alert(setting, &sounds);
    EXPECT_TRUE(alert.playsSound());
    alert.ring();
    ASSERT_EQ(sounds.played().size(), 1u);
    EXPECT_EQ(sounds.played().front(),
        (platform::sounds::Event{QStringLiteral("complete"), QStringLiteral("Time’s up"), QStringLiteral("event")}));
    alert.setPlaysSound(false);
    EXPECT_EQ(defaults->boolean(TimerSoundSetting::key), false);
    alert.ring();
    EXPECT_EQ(sounds.played().size(), 1u);
    TimerAlert(setting, nullptr).ring(); // no sounds at all: silence, no fault
}

// On a sound server of the test's own: an event of the application "Tallowmere" reaches it, and a
// ring while the setting is off sends nothing before it.
TEST(TimerAlert, TheChimeReachesTheSoundServerAsTheProgramsEvent)
{
    test::PrivatePulseServer server({QStringLiteral("vesk_chime")});
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    server.exportEnvironment();

    QProcess subscribe;
    subscribe.start(
        QStringLiteral("pactl"), {QStringLiteral("--server=") + server.serverAddress(), QStringLiteral("subscribe")});
    ASSERT_TRUE(subscribe.waitForStarted());
    // pactl subscribes some time after it starts: change the sink until it reports that, so no
    // stream of the rings can come before it listens.
    {
        QString seen;
        const QDeadlineTimer patience(20000);
        for (int step = 0; !patience.hasExpired() && !seen.contains(QStringLiteral("on sink #")); ++step) {
            server.pactl({QStringLiteral("set-sink-volume"), QStringLiteral("vesk_chime"),
                step % 2 ? QStringLiteral("60%") : QStringLiteral("50%")});
            subscribe.waitForReadyRead(200);
            seen += QString::fromUtf8(subscribe.readAllStandardOutput());
        }
        ASSERT_TRUE(seen.contains(QStringLiteral("on sink #"))) << seen.toStdString();
    }

    auto defaults = isolatedDefaults();
    defaults->setText(TimerSoundSetting::key, QStringLiteral("no"));
    TimerSoundSetting setting(*defaults);
    platform::sounds::ModuleSounds sounds(QStringLiteral("Tallowmere"));
    TimerAlert alert(setting, &sounds);
    alert.setPlaysSound(false);
    alert.ring();
    alert.setPlaysSound(true);
    alert.ring();

    // One stream reaches the server; a ring while off would have come before it.
    QString events;
    const QDeadlineTimer patience(20000);
    while (!patience.hasExpired() && !events.contains(QStringLiteral("'new' on sink-input"))) {
        subscribe.waitForReadyRead(200);
        events += QString::fromUtf8(subscribe.readAllStandardOutput());
    }
    EXPECT_EQ(events.count(QStringLiteral("'new' on sink-input")), 1) << events.toStdString();
    subscribe.kill();
    subscribe.waitForFinished();

    // It came from the program's own client.
    QString clients;
    server.pactl({QStringLiteral("list"), QStringLiteral("clients")}, &clients);
    EXPECT_TRUE(clients.contains(QStringLiteral("application.name = \"Tallowmere\""))) << clients.toStdString();
}
