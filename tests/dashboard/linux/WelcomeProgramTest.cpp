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
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestServers.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <csignal>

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

    void start() { ASSERT_NO_FATAL_FAILURE(start(program)); }
    void start(QProcess& process) const
    {
        auto env = display.environment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // The machine's own readings stay out of the test; screens and windows are the display's.
        env.insert(QStringLiteral("TALLOWMERE_SIMULATE"),
            QStringLiteral("audio power performance network volumes appearance"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
        // Nor do the machine's applications: the music step would start its music player, whose
        // window then takes the focus from the welcome, and outlives the test.
        env.insert(
            QStringLiteral("XDG_DATA_DIRS"), TestEnvironment::current().makeFolder(QStringLiteral("system-data")));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(VESK_BUNDLE_DIR "/bin/tallowmere"), {});
        ASSERT_TRUE(process.waitForStarted(5000));
    }

    void quit()
    {
        ::kill(pid_t(program.processId()), SIGTERM);
        ASSERT_TRUE(program.waitForFinished(deadline));
        EXPECT_EQ(program.exitCode(), 0);
    }

    bool shows(const QString& title) const { return shownWindow(display.environment(), title).has_value(); }
    // For failures: what the display shows, by name.
    std::string shown() const
    {
        QStringList names;
        for (const ShownWindow& window : shownWindows(display.environment()))
            names << window.name;
        return names.join(QStringLiteral(", ")).toStdString();
    }

    // What the window manager says, from outside: windows as numbers, bottom to top for the stacking.
    std::optional<quint64> windowNamed(const QString& title) const
    {
        QString out;
        if (display.run(QStringLiteral("xdotool"),
                {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                    QStringLiteral("^") + QRegularExpression::escape(title) + u'$'},
                &out)
            != 0)
            return std::nullopt;
        const QStringList ids = out.split(u'\n', Qt::SkipEmptyParts);
        if (ids.size() != 1)
            return std::nullopt;
        bool ok = false;
        const quint64 id = ids.front().trimmed().toULongLong(&ok);
        return ok ? std::optional(id) : std::nullopt;
    }
    std::vector<quint64> windowsIn(const QStringList& xpropArguments) const
    {
        QString out;
        display.run(QStringLiteral("xprop"), xpropArguments, &out);
        std::vector<quint64> ids;
        static const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
        for (auto it = hex.globalMatch(out.section(u'#', 1)); it.hasNext();)
            ids.push_back(it.next().captured().toULongLong(nullptr, 16));
        return ids;
    }
    std::vector<quint64> stacking() const
    {
        return windowsIn({QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    }
    std::optional<quint64> activeWindow() const
    {
        const auto ids = windowsIn({QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")});
        return ids.empty() ? std::nullopt : std::optional(ids.front());
    }
    std::optional<quint64> transientFor(quint64 window) const
    {
        const auto ids =
            windowsIn({QStringLiteral("-id"), QString::number(window), QStringLiteral("WM_TRANSIENT_FOR")});
        return ids.empty() ? std::nullopt : std::optional(ids.front());
    }
    static std::ptrdiff_t level(const std::vector<quint64>& stack, quint64 window)
    {
        const auto at = std::ranges::find(stack, window);
        return at == stack.end() ? -1 : at - stack.begin();
    }

    // Return once the welcome is mapped and has the keyboard, as the window manager says: a key sent
    // while another window of the program maps and takes the focus goes to that window. When the
    // focus is elsewhere the welcome is asked for it, once each time the focus moves.
    bool pressReturn()
    {
        bool asked = false;
        std::optional<quint64> askedWhile;
        std::optional<quint64> sheet;
        const bool focused = QTest::qWaitFor(
            [&] {
                sheet = windowNamed(welcomeTitle);
                if (!sheet)
                    return false;
                const auto active = activeWindow();
                if (active == sheet)
                    return true;
                if (!asked || active != askedWhile) {
                    display.run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QString::number(*sheet)});
                    asked = true;
                    askedWhile = active;
                }
                return false;
            },
            deadline);
        if (!focused)
            return false;
        display.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
        return true;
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
    ASSERT_TRUE(pressReturn()) << "the welcome never had the keyboard";
    ASSERT_TRUE(QTest::qWaitFor([&] { return selectedLayout() == QStringLiteral("music") && playerOn(); }, deadline))
        << "the music step set up no music desk";
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows(QStringLiteral("Desktop Music")); }, deadline))
        << "no player; shown: " << shown();
    EXPECT_FALSE(offerDone());
    EXPECT_FALSE(petOn());
    // The pet step, then "Try it now".
    ASSERT_TRUE(pressReturn()) << "the welcome lost the keyboard to the player";
    ASSERT_TRUE(QTest::qWaitFor([&] { return petOn(); }, deadline)) << "the pet step switched no pet on";
    ASSERT_TRUE(pressReturn()) << "the welcome lost the keyboard to the pet";
    ASSERT_TRUE(QTest::qWaitFor([&] { return offerDone() && !shows(welcomeTitle); }, deadline));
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

TEST_F(WelcomeProgram, ASecondStartRaisesTheDashboardWithTheWelcomeStillAboveItAndFocused)
{
    ASSERT_NO_FATAL_FAILURE(start());
    std::optional<quint64> sheet;
    std::optional<quint64> dashboard;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            sheet = windowNamed(welcomeTitle);
            dashboard = windowNamed(QStringLiteral("Tallowmere"));
            return sheet && dashboard;
        },
        deadline))
        << "no welcome over the dashboard on a first start";

    // Another program's window comes up over both, so that bringing the dashboard forward shows.
    QProcess other;
    other.setProcessEnvironment(display.environment());
    other.start(QStringLiteral("xmessage"),
        {QStringLiteral("-title"), QStringLiteral("Over the dashboard"), QStringLiteral("Over the dashboard")});
    ASSERT_TRUE(other.waitForStarted(5000)) << "xmessage is not installed; scripts/bootstrap installs x11-utils";
    std::optional<quint64> cover;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            cover = windowNamed(QStringLiteral("Over the dashboard"));
            const auto stack = stacking();
            return cover && level(stack, *cover) > level(stack, *dashboard)
                && level(stack, *cover) > level(stack, *sheet);
        },
        deadline));

    // The second start hands over to the running program and leaves; the dashboard comes forward.
    QProcess second;
    ASSERT_NO_FATAL_FAILURE(start(second));
    ASSERT_TRUE(second.waitForFinished(deadline));
    EXPECT_EQ(second.exitCode(), 0);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto stack = stacking();
            return level(stack, *dashboard) > level(stack, *cover);
        },
        deadline))
        << "the second start did not bring the dashboard forward";

    // The window-modal welcome is the dashboard's transient, so it stays above it and has the keys.
    EXPECT_EQ(transientFor(*sheet), dashboard);
    const auto stack = stacking();
    EXPECT_GT(level(stack, *sheet), level(stack, *dashboard)) << "the welcome stands behind the dashboard";
    EXPECT_TRUE(QTest::qWaitFor([&] { return activeWindow() == sheet; }, deadline))
        << "the dashboard has the focus its welcome blocks";

    other.kill();
    other.waitForFinished(5000);
    ASSERT_NO_FATAL_FAILURE(quit());
}

} // namespace
} // namespace vesk::test
