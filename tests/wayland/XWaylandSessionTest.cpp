// The programs in a Wayland session: X clients of XWayland under weston's headless compositor, as a
// Wayland desktop runs them. The screens backend lists the compositor's output, and the built main
// program and widget host show the strip, the Desktop Bar and a desktop widget, then quit cleanly.
#include "app/bar/DesktopBarConfiguration.h"
#include "app/bar/DesktopBarController.h"
#include "platform/defaults/Defaults.h"
#include "platform/screens/linux/LinuxScreens.h"
#include "platform/widgets/host/PlacedWidget.h"
#include "platform/widgets/host/WidgetStore.h"
#include "shared/Json.h"

#include "tests/support/ShownWindows.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestServers.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

#include <csignal>
#include <string>

namespace vesk::test {
namespace {

constexpr int deadline = 30'000;

// True once the process has installed its SIGTERM handler, so that a SIGTERM asks it to quit.
bool catchesTerm(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& row : status.readAll().split('\n'))
        if (row.startsWith("SigCgt:"))
            return row.mid(7).trimmed().toULongLong(nullptr, 16) & (1ULL << (SIGTERM - 1));
    return false;
}

// A user's session on the compositor: its X display and its Wayland socket, the platform left for
// the program itself to choose.
QProcessEnvironment session(const PrivateWeston& weston)
{
    QProcessEnvironment env = weston.environment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("TALLOWMERE_SIMULATE"), QString());
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    return env;
}

TEST(XWaylandSession, TheScreensBackendListsTheCompositorsOutput)
{
    if (!isDisplayChild()) {
        PrivateWeston weston;
        ASSERT_TRUE(weston.start(1920, 1080)) << weston.error().toStdString();
        return runInDisplayChild(weston.environment());
    }
    platform::defaults::Defaults defaults(TestEnvironment::current().configHome() + QStringLiteral("/defaults.json"));
    platform::screens::LinuxScreens screens(defaults);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screens.screens().empty(); }, deadline));
    ASSERT_EQ(screens.screens().size(), 1u);
    const platform::screens::Screen& screen = screens.screens().front();
    EXPECT_EQ(screen.connector, QStringLiteral("XWAYLAND0"));
    EXPECT_FALSE(screen.id.isEmpty());
    EXPECT_EQ(screen.frame, (Rect{{0, 0}, {1920, 1080}}));
    EXPECT_FALSE(screen.builtIn);
    // The primary screen carries the virtual notch.
    EXPECT_EQ(screen.safeAreaTop, 32);
    ASSERT_TRUE(screens.mainScreen().has_value());
}

TEST(XWaylandSession, TheProgramsShowTheStripTheBarAndAWidgetThenQuitCleanly)
{
    for (const char* tool : {"weston", "Xwayland", "xwininfo"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            GTEST_FAIL() << tool << " is not installed; scripts/bootstrap installs it";
    }
    const auto& home = TestEnvironment::current();
    DesktopBarConfiguration bar;
    bar.enabled = true;
    platform::defaults::Defaults(home.configHome() + QStringLiteral("/gr.marovin.vesk/defaults.json"))
        .setData(DesktopBarController::key, encode(bar));
    platform::widgets::WidgetStore store(home.configHome() + QStringLiteral("/gr.marovin.vesk.widget/widgets.json"));
    ASSERT_TRUE(store.save({{QUuid::createUuid(), QStringLiteral("vesk.clock"), QStringLiteral("small"), QString(),
        Point{200, 300}, {}}}));

    PrivateWeston weston;
    ASSERT_TRUE(weston.start(1920, 1080)) << weston.error().toStdString();
    QProcess main;
    QProcess host;
    for (QProcess* program : {&main, &host}) {
        program->setProcessEnvironment(session(weston));
        program->setProcessChannelMode(QProcess::ForwardedChannels);
    }
    main.start(QStringLiteral(VESK_BUNDLE_DIR "/bin/tallowmere"), {QStringLiteral("--without-dashboard")});
    host.start(QStringLiteral(VESK_BUNDLE_DIR "/lib/tallowmere/tallowmere-widget-host"), {});
    ASSERT_TRUE(main.waitForStarted(5000) && host.waitForStarted(5000));

    // The strip and the closed panel carry the same title; the strip is the one shown. weston's window
    // manager places X windows itself, so only the strip's size is the program's own. A window can
    // be seen mapped before its own size has reached the server, so this waits for the size.
    const QProcessEnvironment display = weston.environment();
    std::optional<ShownWindow> strip;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            strip = shownWindow(display, QStringLiteral("Tallowmere Notch"));
            return strip && strip->frame.height() == 32;
        },
        deadline))
        << (strip ? "the strip stands " + std::to_string(strip->frame.height()) + " high" : "no strip");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return shownWindow(display, QStringLiteral("Tallowmere Desktop Bar")).has_value(); }, deadline))
        << "no Desktop Bar";
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return shownWindow(display, QStringLiteral("Tallowmere Clock")).has_value(); }, deadline))
        << "no clock widget";

    for (QProcess* program : {&main, &host}) {
        SCOPED_TRACE(program->program().toStdString());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return catchesTerm(program->processId()) || program->state() != QProcess::Running; }, deadline));
        ASSERT_EQ(program->state(), QProcess::Running) << "the program ended by itself";
        ::kill(pid_t(program->processId()), SIGTERM);
        EXPECT_TRUE(program->waitForFinished(10'000));
        EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program->exitCode(), 0);
    }
}

} // namespace
} // namespace vesk::test
