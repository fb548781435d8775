// BlueZ's object tree as the backend follows it: python3-dbusmock's bluez5 template on a private
// system bus.
#include "platform/bluetooth/linux/BluezBluetooth.h"

#include "tests/support/BluezMock.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using platform::bluetooth::Bluetooth;
using platform::bluetooth::BluezBluetooth;
using platform::bluetooth::Device;

namespace {
constexpr int patience = 15000;
const QString address = QStringLiteral("00:11:22:33:44:55");
} // namespace

TEST(BluezBluetooth, DevicesOfABluetoothdThatAppearsLaterAreListedSilentlyThenFollowed)
{
    vesk::test::BluezMock bluez;
    ASSERT_TRUE(bluez.startBus()) << bluez.error().toStdString();
    // Made while the bus runs but no bluetoothd is on it, so it has to notice the service's
    // arrival by itself. The spies are attached before that, so no signal is missed.
    BluezBluetooth bluetooth;
    QSignalSpy listed(&bluetooth, &Bluetooth::listed);
    QSignalSpy connected(&bluetooth, &Bluetooth::connected);
    QSignalSpy disconnected(&bluetooth, &Bluetooth::disconnected);
    QSignalSpy changed(&bluetooth, &Bluetooth::deviceChanged);
    EXPECT_TRUE(bluetooth.devices().empty());

    ASSERT_TRUE(bluez.start()) << bluez.error().toStdString();
    ASSERT_TRUE(bluez.addDevice(address, QStringLiteral("Phones"), 0x240418, QStringLiteral("audio-headphones")));
    ASSERT_TRUE(bluez.connect(address));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return bluetooth.device(QStringLiteral("/org/bluez/hci0/dev_00_11_22_33_44_55"))
                .value_or(Device{})
                .connected;
        },
        patience));
    // Whether the listing or the signals came first, the device reads the same.
    const Device d = *bluetooth.device(QStringLiteral("/org/bluez/hci0/dev_00_11_22_33_44_55"));
    EXPECT_EQ(d.address, address);
    EXPECT_EQ(d.name, QStringLiteral("Phones"));
    EXPECT_EQ(d.deviceClass, 0x240418u);
    // The major class is bits 8 to 12: 0x240418 shifted right by 8 is 0x2404, and its low five
    // bits are 4.
    EXPECT_EQ(d.majorClass(), 4);
    EXPECT_EQ(d.icon, QStringLiteral("audio-headphones"));
    // A battery not reported yet is absent, not 0 percent.
    EXPECT_EQ(d.battery, std::nullopt);
    EXPECT_TRUE(QTest::qWaitFor([&] { return listed.size() >= 1; }, patience));

    // The first connection may have come with the listing or as a signal, so the count here can
    // differ from run to run. Only its change is checked.
    const auto before = connected.size() + disconnected.size();
    ASSERT_TRUE(bluez.addBattery(address, 80));
    // Both are needed: the signal must have been sent and the list must already hold the new
    // level. The device is the only one, so front() is it.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !changed.isEmpty() && bluetooth.devices().front().battery == 80; }, patience));
    EXPECT_EQ(connected.size() + disconnected.size(), before) << "a battery is no connection";

    ASSERT_TRUE(bluez.disconnect(address));
    ASSERT_TRUE(QTest::qWaitFor([&] { return disconnected.size() == 1; }, patience));
    // The signal carries the device itself, so its name can still be read once it has
    // disconnected.
    EXPECT_EQ(disconnected.back().at(0).value<Device>().name, QStringLiteral("Phones"));
    // A baseline again, since an earlier connection may or may not have been signalled.
    const auto connections = connected.size();
    ASSERT_TRUE(bluez.connect(address));
    ASSERT_TRUE(QTest::qWaitFor([&] { return connected.size() > connections; }, patience));
    // The level outlives the disconnection and is part of what the new signal carries.
    EXPECT_EQ(connected.back().at(0).value<Device>().battery, 80);
}
