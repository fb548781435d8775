/*
 * Tests the test support itself: the home folder given to a test, a private D-Bus system bus
 * serving a mock, and a private PulseAudio server with named sinks. Both servers must start before
 * anything is asked of them, and a failed start prints their error().
 */
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestServers.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>

#include <gtest/gtest.h>

using vesk::test::PrivateBus;
using vesk::test::PrivatePulseServer;

TEST(TestHarness, EveryTestGetsAFreshHome)
{
    const QString home = QDir::homePath();
    EXPECT_TRUE(home.contains(QStringLiteral("tallowmere-test-"))) << home.toStdString();
    EXPECT_EQ(qEnvironmentVariable("XDG_CONFIG_HOME"), vesk::test::TestEnvironment::current().configHome());
    // Folders may already exist here, and dotfiles go unseen because QDir::Hidden is not asked
    // for.
    EXPECT_TRUE(QDir(home).entryList(QDir::Files).isEmpty());
}

TEST(TestHarness, PrivateSystemBusServesAMockTemplate)
{
    PrivateBus bus(PrivateBus::Kind::system);
    ASSERT_TRUE(bus.start()) << bus.error().toStdString();
    ASSERT_TRUE(bus.startTemplate(QStringLiteral("upower"), QStringLiteral("org.freedesktop.UPower")))
        << bus.error().toStdString();
    auto connection = QDBusConnection::connectToBus(bus.address(), QStringLiteral("harness"));
    ASSERT_TRUE(connection.isConnected());
    EXPECT_TRUE(connection.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.UPower")));
    // Qt holds a named connection until it is dropped by name; the last reference, `connection`,
    // then goes before `bus`, which was declared earlier.
    QDBusConnection::disconnectFromBus(QStringLiteral("harness"));
}

TEST(TestHarness, PrivatePulseServerHasItsNullSinks)
{
    PrivatePulseServer server({QStringLiteral("vesk_one"), QStringLiteral("vesk_two")});
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    QString sinks;
    ASSERT_EQ(server.pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")}, &sinks), 0);
    EXPECT_TRUE(sinks.contains(QStringLiteral("vesk_one")));
    EXPECT_TRUE(sinks.contains(QStringLiteral("vesk_two")));
    server.stop();
    EXPECT_FALSE(server.running());
}
