/*
 * Checks where the desktop's colour scheme and reduced-motion setting come from and how they reach
 * callers: from an in-memory simulation, from a mocked settings portal on a private D-Bus session
 * bus, or from a command-line tool when there is no bus. The Linux tests build the object first
 * and then let the event loop run until an answer is in, because construction does not wait for
 * either source. startPortal() prepares the bus with its initial settings, and setSetting()
 * changes one later. The private bus has to outlive the connection and the object that use it.
 */
#include "platform/appearance/linux/LinuxDesktopAppearance.h"
#include "platform/appearance/SimulatedDesktopAppearance.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestServers.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using platform::appearance::ColorScheme;
using platform::appearance::LinuxDesktopAppearance;
using platform::appearance::SimulatedDesktopAppearance;

namespace {

const QString noTool = QStringLiteral("/nonexistent/gsettings");

// A private session bus whose portal serves `settingsJson`; not connected when the bus or the mock
// cannot start.
QDBusConnection startPortal(vesk::test::PrivateBus& bus, const QString& settingsJson)
{
    // connectToBus() hands back the existing connection when a name is used again, so the counter
    // gives each bus a name of its own: appearance-test-1, appearance-test-2 and so on. Without it
    // a later call would get the connection to an earlier bus.
    static int connections = 0;
    if (!bus.start())
        return QDBusConnection(QString());
    const QString templatePath = QStringLiteral(VESK_TEST_SOURCE_DIR "/platform/appearance/portal_settings.py");
    if (!bus.startTemplate(templatePath, QStringLiteral("org.freedesktop.portal.Desktop"),
            QStringLiteral("{\"settings\": %1}").arg(settingsJson)))
        return QDBusConnection(QString());
    return QDBusConnection::connectToBus(bus.address(), QStringLiteral("appearance-test-%1").arg(++connections));
}

void setSetting(QDBusConnection& bus, const QString& group, const QString& key, const QString& json)
{
    // The call goes to the mock's control interface rather than the portal's own, and the value
    // travels as JSON text, so 1 and false are passed as strings.
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"),
        QStringLiteral("/org/freedesktop/portal/desktop"), QStringLiteral("org.freedesktop.DBus.Mock"),
        QStringLiteral("SetSetting"));
    call << group << key << json;
    const QDBusMessage reply = bus.call(call);
    // A fatal assertion in a helper leaves only the helper; the calling test carries on and fails
    // later, when its wait for the signal runs out.
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
}

} // namespace

TEST(SimulatedDesktopAppearance, StartsLightWithMotionAndAnnouncesOnlyChanges)
{
    SimulatedDesktopAppearance desktop;
    QSignalSpy scheme(&desktop, &SimulatedDesktopAppearance::colorSchemeChanged);
    QSignalSpy motion(&desktop, &SimulatedDesktopAppearance::reduceMotionChanged);
    EXPECT_EQ(desktop.colorScheme(), ColorScheme::light);
    EXPECT_FALSE(desktop.reduceMotion());
    desktop.setColorScheme(ColorScheme::dark);
    desktop.setColorScheme(ColorScheme::dark);
    desktop.setReduceMotion(true);
    EXPECT_EQ(scheme.count(), 1);
    EXPECT_EQ(motion.count(), 1);
    EXPECT_EQ(desktop.colorScheme(), ColorScheme::dark);
    EXPECT_TRUE(desktop.reduceMotion());
}

TEST(DesktopAppearance, TheSimulationIsChosenOnlyWhenAsked)
{
    const auto simulated =
        platform::appearance::makeDesktopAppearance(platform::Services(QStringLiteral("audio, appearance")));
    EXPECT_NE(dynamic_cast<SimulatedDesktopAppearance*>(simulated.get()), nullptr);
    const auto real = platform::appearance::makeDesktopAppearance(platform::Services(QStringLiteral("audio")));
    EXPECT_NE(dynamic_cast<LinuxDesktopAppearance*>(real.get()), nullptr);
}

TEST(LinuxDesktopAppearance, WithoutABusOrToolIsLightWithMotion)
{
    LinuxDesktopAppearance desktop(QDBusConnection(QString()), noTool);
    // Having no source at all must also end in an answer; otherwise this wait would run out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return desktop.answered(); }, 5000));
    EXPECT_EQ(desktop.colorScheme(), ColorScheme::light);
    EXPECT_FALSE(desktop.reduceMotion());
}

TEST(LinuxDesktopAppearance, WithoutAPortalTheToolAnswersWithoutBlocking)
{
    const QString tool = vesk::test::TestEnvironment::current().home() + QStringLiteral("/gsettings");
    QFile script(tool);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The third argument is the key, as in "gsettings get schema key". The scheme is printed
    // inside single quotes, as gsettings prints strings, so the reader has to cope with them, and
    // enable-animations false must come out as reduceMotion() true.
    script.write("#!/bin/sh\ncase \"$3\" in\n  color-scheme) echo \"'prefer-dark'\" ;;\n"
                 "  enable-animations) echo false ;;\n  *) exit 1 ;;\nesac\n");
    // Linux refuses to execute a file that is still open for writing, so the script is closed
    // before the tool is started.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    LinuxDesktopAppearance desktop(QDBusConnection(QString()), tool);
    EXPECT_FALSE(desktop.answered());
    ASSERT_TRUE(QTest::qWaitFor([&] { return desktop.answered(); }, 5000));
    EXPECT_EQ(desktop.colorScheme(), ColorScheme::dark);
    EXPECT_TRUE(desktop.reduceMotion());
}

TEST(LinuxDesktopAppearance, ReadsThePortalsSchemeBeforeTheGnomeSetting)
{
    struct Case {
        const char* settings;
        ColorScheme expected;
    };
    // The order of precedence, one step per case: a portal value of 1 or 2 decides alone, even
    // against a contrary GNOME setting; 0 or a missing value passes the question to the GNOME
    // scheme; "default" there passes it to the theme name, where Adwaita-dark means dark and
    // Adwaita light; with no settings the result is light.
    const Case cases[] = {
        {R"({"org.freedesktop.appearance": {"color-scheme": 1}})", ColorScheme::dark},
        {R"({"org.freedesktop.appearance": {"color-scheme": 2}, "org.gnome.desktop.interface": {"color-scheme": "prefer-dark"}})",
            ColorScheme::light},
        // No preference from the portal: the GNOME interface setting decides.
        {R"({"org.freedesktop.appearance": {"color-scheme": 0}, "org.gnome.desktop.interface": {"color-scheme": "prefer-dark"}})",
            ColorScheme::dark},
        {R"({"org.gnome.desktop.interface": {"color-scheme": "default", "gtk-theme": "Adwaita-dark"}})",
            ColorScheme::dark},
        {R"({"org.gnome.desktop.interface": {"color-scheme": "default", "gtk-theme": "Adwaita"}})", ColorScheme::light},
        {R"({})", ColorScheme::light},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh bus. It is declared before the connection and the desktop object,
        // so it is destroyed after them.
        vesk::test::PrivateBus server;
        QDBusConnection bus = startPortal(server, QString::fromUtf8(c.settings));
        ASSERT_TRUE(bus.isConnected()) << server.error().toStdString();
        LinuxDesktopAppearance desktop(bus, noTool);
        // Without this wait the cases that expect light would pass on the starting value alone.
        ASSERT_TRUE(QTest::qWaitFor([&] { return desktop.answered(); }, 5000)) << c.settings;
        EXPECT_EQ(desktop.colorScheme(), c.expected) << c.settings;
    }
}

TEST(LinuxDesktopAppearance, StartsLightWithoutWaitingAndTakesTheAnswerWhenItComes)
{
    vesk::test::PrivateBus server;
    QDBusConnection bus = startPortal(server, QStringLiteral(R"({"org.freedesktop.appearance": {"color-scheme": 1},
        "org.gnome.desktop.interface": {"enable-animations": false}})"));
    ASSERT_TRUE(bus.isConnected()) << server.error().toStdString();
    LinuxDesktopAppearance desktop(bus, noTool);
    EXPECT_FALSE(desktop.answered()) << "the constructor waited for the bus";
    EXPECT_EQ(desktop.colorScheme(), ColorScheme::light);
    // The spy is attached before the event loop runs again, so the signal for the first answer
    // cannot slip by before it listens.
    QSignalSpy scheme(&desktop, &LinuxDesktopAppearance::colorSchemeChanged);
    ASSERT_TRUE(scheme.wait(5000));
    EXPECT_EQ(desktop.colorScheme(), ColorScheme::dark);
    EXPECT_TRUE(desktop.reduceMotion());
}

TEST(LinuxDesktopAppearance, FollowsChangesOfSchemeAndAnimations)
{
    vesk::test::PrivateBus server;
    QDBusConnection bus = startPortal(server, QStringLiteral(R"({"org.freedesktop.appearance": {"color-scheme": 2},
        "org.gnome.desktop.interface": {"enable-animations": true}})"));
    ASSERT_TRUE(bus.isConnected()) << server.error().toStdString();
    LinuxDesktopAppearance desktop(bus, noTool);
    ASSERT_TRUE(QTest::qWaitFor([&] { return desktop.answered(); }, 5000));
    EXPECT_EQ(desktop.colorScheme(), ColorScheme::light);
    EXPECT_FALSE(desktop.reduceMotion());

    QSignalSpy scheme(&desktop, &LinuxDesktopAppearance::colorSchemeChanged);
    setSetting(bus, QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), QStringLiteral("1"));
    ASSERT_TRUE(scheme.wait(5000));
    EXPECT_EQ(desktop.colorScheme(), ColorScheme::dark);

    QSignalSpy motion(&desktop, &LinuxDesktopAppearance::reduceMotionChanged);
    setSetting(bus, QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"),
        QStringLiteral("false"));
    ASSERT_TRUE(motion.wait(5000));
    EXPECT_TRUE(desktop.reduceMotion());
}
