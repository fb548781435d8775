// The built program on a private X server with openbox, in the test's empty XDG folders, driven
// from outside with xdotool's Return as a new user would: the first start shows the welcome, its
// steps set up the music desk and the desktop player, and a second start offers nothing.
#include "app/dashboard/DeskSetupProgress.h"
#include "app/desktop-music/DesktopMusicStore.h"
#include "app/notch/NotchLayouts.h"
#include "app/pet/CompanionPreferences.h"
#include "app/pet/DeskCompanion.h"
#include "platform/clock/SystemClock.h"
#include "platform/defaults/Defaults.h"
#include "platform/ipc/LocalClient.h"
#include "platform/ipc/Messages.h"
#include "shared/Json.h"
#include "shared/NotchPresets.h"
#include "shared/VeskSnapshot.h"

#include "tests/support/ShownWindows.h"
#include "tests/support/TestServers.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <functional>

#include <gtest/gtest.h>

namespace vesk::test {
namespace {

constexpr int deadline = 30'000;
const QString mainIdentifier = QStringLiteral("gr.marovin.vesk");
const QString welcomeTitle = QStringLiteral("Welcome to Tallowmere");

class WelcomeProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "openbox", "xdotool", "xwininfo"}) {
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                GTEST_FAIL() << tool << " is not installed; scripts/bootstrap installs it";
        }
        ASSERT_TRUE(display.start(QStringLiteral("1920x1080"))) << display.error().toStdString();
        ASSERT_TRUE(display.startWindowManager()) << display.error().toStdString();
    }

    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
        display.stop();
    }

    void start()
    {
        auto env = display.environment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // The machine's own readings stay out of the test; screens and windows are the display's.
        env.insert(QStringLiteral("TALLOWMERE_SIMULATE"),
            QStringLiteral("audio power performance network volumes appearance"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(VESK_BUNDLE_DIR "/bin/tallowmere"), {});
        ASSERT_TRUE(program.waitForStarted(5000));
    }

    void quit()
    {
        ::kill(pid_t(program.processId()), SIGTERM);
        ASSERT_TRUE(program.waitForFinished(deadline));
        EXPECT_EQ(program.exitCode(), 0);
    }

    bool shows(const QString& title) const { return shownWindow(display.environment(), title).has_value(); }

    // Return where the welcome has the keyboard, after the window manager gave it the focus. What
    // the key did is read from the program's files; the sheet a Return closes may take xdotool's
    // window with it.
    void pressReturn()
    {
        display.run(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^") + welcomeTitle + u'$',
                QStringLiteral("windowactivate"), QStringLiteral("--sync"), QStringLiteral("key"),
                QStringLiteral("Return")});
    }
    // A window of the program mapping as the key goes out can take the focus and the key with it:
    // Return again while the step has not done what it does.
    bool pressReturnUntil(const std::function<bool()>& done)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            pressReturn();
            if (QTest::qWaitFor(done, deadline / 3))
                return true;
        }
        return false;
    }

    // What the program stored, read afresh from its files.
    static std::unique_ptr<platform::defaults::Defaults> stored()
    {
        return platform::defaults::Defaults::standard(mainIdentifier);
    }
    static std::optional<QString> selectedLayout()
    {
        const auto data = stored()->data(NotchLayouts::presetsKey);
        const auto presets = data ? decode<NotchPresets>(*data) : std::nullopt;
        return presets ? presets->selectedID : std::nullopt;
    }
    static bool playerOn()
    {
        const DesktopMusicStore store(VeskSnapshot::file(QStringLiteral(VESK_APP_GROUP)));
        return store.read<bool>(DesktopMusicStore::Key::enabled).value_or(false);
    }
    static bool petOn()
    {
        const auto data = stored()->data(DeskCompanion::settingsKey);
        const auto preferences = data ? decode<CompanionPreferences>(*data) : std::nullopt;
        return preferences && preferences->enabled;
    }
    static bool offerDone() { return stored()->boolean(DeskSetupProgress::storageKey).value_or(false); }

    PrivateDisplay display;
    QProcess program;
};

TEST_F(WelcomeProgram, AFirstStartWelcomesReturnSetsUpTheMusicDeskAndAPlayerAndASecondStartOffersNothing)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows(welcomeTitle); }, deadline)) << "no welcome on a first start";
    EXPECT_FALSE(playerOn());

    // The music step: the music desk and its player, whose window then comes up beside the sheet.
    ASSERT_TRUE(pressReturnUntil([&] { return selectedLayout() == QStringLiteral("music") && playerOn(); }))
        << "the music step set up no music desk";
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows(QStringLiteral("Desktop Music")); }, deadline)) << "no player";
    EXPECT_FALSE(offerDone());
    EXPECT_FALSE(petOn());
    // The pet step, then "Try it now".
    ASSERT_TRUE(pressReturnUntil([&] { return petOn(); })) << "the pet step switched no pet on";
    ASSERT_TRUE(pressReturnUntil([&] { return offerDone() && !shows(welcomeTitle); }));
    ASSERT_NO_FATAL_FAILURE(quit());

    // A second start: the dashboard comes up and, once the program has answered a request after
    // it, no welcome has joined it.
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows(QStringLiteral("Tallowmere")); }, deadline)) << "no dashboard";
    platform::clock::SystemClock clock;
    const platform::ipc::LocalClient client(
        {qEnvironmentVariable("XDG_RUNTIME_DIR"), QStringLiteral(VESK_APP_GROUP), mainIdentifier}, clock);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto delivery = client.send(platform::ipc::ReopenRequest{});
            return delivery.status == platform::ipc::Delivery::Status::answered && delivery.reply.ok();
        },
        deadline));
    EXPECT_FALSE(shows(welcomeTitle));
    EXPECT_EQ(selectedLayout(), QStringLiteral("music"));
    ASSERT_NO_FATAL_FAILURE(quit());
}

} // namespace
} // namespace vesk::test
