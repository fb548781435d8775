/*
 * Runs the Linux power backend against a mocked UPower on a private system bus and counts how
 * often its callback fires. Time comes from a manual clock, so a device signal first shows up as
 * one pending timer, and the callback follows when the test advances the clock. The bus must be up
 * and its address exported before the backend is made and before the test itself asks Qt for the
 * system bus.
 */
#include "platform/clock/ManualClock.h"
#include "platform/power/linux/LinuxPower.h"
#include "tests/support/TestServers.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QTest>

#include <gtest/gtest.h>

// On the machine itself, UPower's signals on the system bus announce changes; no poll runs.
TEST(UPowerSignals, DeviceChangesOnTheSystemBusNotify)
{
    vesk::test::PrivateBus bus(vesk::test::PrivateBus::Kind::system);
    ASSERT_TRUE(bus.start()) << bus.error().toStdString();
    ASSERT_TRUE(bus.startTemplate(QStringLiteral("upower"), QStringLiteral("org.freedesktop.UPower")))
        << bus.error().toStdString();
    bus.exportEnvironment();

    platform::clock::ManualClock clock;
    platform::power::LinuxPower power(clock);
    int changes = 0;
    // The callback writes to a local by reference, so the counter is declared before the handle
    // and outlives it.
    auto source = power.notifications([&] { ++changes; });
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(clock.pendingCount(), 0u); // UPower is there: no poll

    QDBusInterface mock(QStringLiteral("org.freedesktop.UPower"), QStringLiteral("/org/freedesktop/UPower"),
        QStringLiteral("org.freedesktop.DBus.Mock"), QDBusConnection::systemBus());
    const QDBusReply<QString> added = mock.call(QStringLiteral("AddDischargingBattery"), QStringLiteral("mock_BAT"),
        QStringLiteral("Mock Battery"), 30.0, qint64(1200));
    ASSERT_TRUE(added.isValid()) << added.error().message().toStdString();
    // The signal arrives through the event loop and opens a short burst window.
    ASSERT_TRUE(QTest::qWaitFor([&] { return clock.pendingCount() == 1; }, 5000));
    // Waiting in real time only delivers the D-Bus signal; the burst timer runs on the manual
    // clock and fires here.
    clock.advance(0.25);
    EXPECT_EQ(changes, 1);

    QVariantMap properties{{QStringLiteral("Percentage"), 29.0}};
    const QDBusMessage set = mock.call(
        QStringLiteral("SetDeviceProperties"), QVariant::fromValue(QDBusObjectPath(added.value())), properties);
    ASSERT_NE(set.type(), QDBusMessage::ErrorMessage) << set.errorMessage().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return clock.pendingCount() == 1; }, 5000));
    clock.advance(0.25);
    EXPECT_EQ(changes, 2);

    // Dropping the handle ends the subscription and must leave no timer behind on the clock.
    source.reset();
    EXPECT_EQ(clock.pendingCount(), 0u);
}
