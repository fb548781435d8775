// Wake notices from logind on a private system bus with dbusmock's logind template.
#include "platform/wake/linux/LogindWake.h"

#include "tests/support/TestServers.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

QDBusMessage emitFromLogind(bool start)
{
    QDBusInterface mock(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.DBus.Mock"), QDBusConnection::systemBus());
    return mock.call(QStringLiteral("EmitSignal"), QStringLiteral("org.freedesktop.login1.Manager"),
        QStringLiteral("PrepareForSleep"), QStringLiteral("b"), QVariantList{start});
}

} // namespace

TEST(LogindWake, OnlyLogindsEndOfSleepAnnouncesAWake)
{
    vesk::test::PrivateBus bus(vesk::test::PrivateBus::Kind::system);
    ASSERT_TRUE(bus.start()) << bus.error().toStdString();
    ASSERT_TRUE(bus.startTemplate(QStringLiteral("logind"), QStringLiteral("org.freedesktop.login1")))
        << bus.error().toStdString();
    bus.exportEnvironment();

    platform::wake::LogindWake wake;
    ASSERT_TRUE(wake.listening());
    QSignalSpy woke(&wake, &platform::wake::Wake::didWake);

    // Going to sleep is no wake.
    auto reply = emitFromLogind(true);
    ASSERT_NE(reply.type(), QDBusMessage::ErrorMessage) << reply.errorMessage().toStdString();
    // Another peer on the bus sending the same signal is not logind.
    auto forged = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"));
    forged << false;
    ASSERT_TRUE(QDBusConnection::systemBus().send(forged));

    reply = emitFromLogind(false);
    ASSERT_NE(reply.type(), QDBusMessage::ErrorMessage) << reply.errorMessage().toStdString();
    ASSERT_TRUE(woke.wait(5000));
    // A round trip through the bus after every signal above, then whatever arrived is handled.
    ASSERT_NE(emitFromLogind(true).type(), QDBusMessage::ErrorMessage);
    QCoreApplication::processEvents();
    EXPECT_EQ(woke.count(), 1);
}

TEST(LogindWake, WithoutASystemBusNothingListens)
{
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/vesk-no-bus");
    platform::wake::LogindWake wake;
    EXPECT_FALSE(wake.listening());
}
