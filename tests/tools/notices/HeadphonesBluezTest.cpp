// The headphones watcher on BlueZ: python3-dbusmock's bluez5 template on a private system bus,
// with the manual clock for the quiet window and the battery re-read.
#include "app/tools/notices/HeadphonesWatcher.h"
#include "platform/bluetooth/linux/BluezBluetooth.h"
#include "platform/clock/ManualClock.h"
#include "platform/defaults/Defaults.h"

#include "tests/support/BluezMock.h"
#include "tests/support/TestEnvironment.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace vesk::test {
namespace {

using Gauge = NotchActivity::Gauge;
using Tone = NotchActivity::Tone;

// The notices hang on this value: the test that uses both expects headphonesClass to give notices
// and keyboardClass to give none.
constexpr quint32 headphonesClass = 0x240418;
constexpr quint32 keyboardClass = 0x002540;
const QString phones = QStringLiteral("00:11:22:33:44:55");
const QString keyboard = QStringLiteral("00:11:22:33:44:66");
// Milliseconds that a qWaitFor may take at most. It returns as soon as its condition holds, so a
// generous value costs time only when something fails.
constexpr int patience = 15000;

// Two times run side by side here. Bus traffic needs real time and a running event loop, so tests
// wait for it with qWaitFor; the quiet window and the re-read move only when a test advances the
// manual clock. A test therefore waits for the backend first and advances the clock after.
class HeadphonesBluez : public ::testing::Test {
protected:
    // The bus and the mock must be up before the backend is built, since it looks for bluetoothd
    // there. Each spy is made right after its object, before the event loop runs again, so signals
    // delivered through the loop are counted.
    void SetUp() override
    {
        ASSERT_TRUE(bluez.startBus()) << bluez.error().toStdString();
        ASSERT_TRUE(bluez.start()) << bluez.error().toStdString();
        bluetooth = std::make_unique<platform::bluetooth::BluezBluetooth>();
        listed = std::make_unique<QSignalSpy>(bluetooth.get(), &platform::bluetooth::Bluetooth::listed);
        watcher = std::make_unique<HeadphonesWatcher>(*defaults, clock, *bluetooth);
        spy = std::make_unique<QSignalSpy>(watcher.get(), &HeadphonesWatcher::noticed);
        // No test body runs until the first listing is in, so devices added later arrive as
        // changes to a backend that is already connected.
        ASSERT_TRUE(QTest::qWaitFor([&] { return listed->size() > 0; }, patience)) << "bluetoothd was never listed";
    }

    // Waits until the backend saw the device in this state.
    bool seen(const QString& address, bool connected, std::optional<int> battery = std::nullopt)
    {
        // Without a battery argument any level matches, a missing one included. With one, the
        // optionals are compared, so a device whose level has not arrived yet does not pass for
        // 60.
        return QTest::qWaitFor(
            [&] {
                for (const auto& d : bluetooth->devices())
                    if (d.address == address && d.connected == connected && (!battery || d.battery == battery))
                        return true;
                return false;
            },
            patience);
    }

    // The spy keeps the arguments of each signal as variants and the notice is the first. Callers
    // check the spy's size beforehand, as an index past the end is not caught here.
    NotchActivity at(int i) const { return spy->at(i).at(0).value<NotchActivity>(); }

    // Members are destroyed from the last to the first: the watcher goes before the backend, the
    // settings and the clock it was given by reference, and the mock bus goes last.
    BluezMock bluez;
    platform::clock::ManualClock clock;
    std::unique_ptr<platform::defaults::Defaults> defaults =
        platform::defaults::Defaults::isolated(TestEnvironment::current().makeFolder(QStringLiteral("defaults")));
    std::unique_ptr<platform::bluetooth::BluezBluetooth> bluetooth;
    std::unique_ptr<QSignalSpy> listed;
    std::unique_ptr<HeadphonesWatcher> watcher;
    std::unique_ptr<QSignalSpy> spy;
};

// The keyboard is tried while the headphones stay connected, so a stray notice from it would show
// up in the same spy count.
TEST_F(HeadphonesBluez, HeadphonesWithABatteryConnectAndKeyboardsAreIgnored)
{
    watcher->setEnabled(true);
    // The window passes before the device exists, so its connection counts as news and not as part
    // of starting up.
    clock.advance(HeadphonesWatcher::quietWindow);
    ASSERT_TRUE(
        bluez.addDevice(phones, QStringLiteral("Studio Phones"), headphonesClass, QStringLiteral("audio-headphones")))
        << bluez.error().toStdString();
    ASSERT_TRUE(bluez.addBattery(phones, 60)) << bluez.error().toStdString();
    // The level has to reach the backend before the connection does. Otherwise the first notice
    // would carry no gauge and the re-read would add another.
    ASSERT_TRUE(seen(phones, false, 60));
    ASSERT_TRUE(bluez.connect(phones)) << bluez.error().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy->size() == 1; }, patience));
    EXPECT_EQ(at(0),
        (NotchActivity{QStringLiteral("headphones"), QStringLiteral("Studio Phones"), QStringLiteral("Connected"),
            Gauge::ring(60), Tone::good}));

    ASSERT_TRUE(bluez.addDevice(keyboard, QStringLiteral("Keys"), keyboardClass, QStringLiteral("input-keyboard")));
    ASSERT_TRUE(bluez.connect(keyboard));
    // Both keyboard changes are awaited in the backend, since a missing notice proves nothing
    // until the change has arrived.
    ASSERT_TRUE(seen(keyboard, true));
    ASSERT_TRUE(bluez.disconnect(keyboard));
    ASSERT_TRUE(seen(keyboard, false));
    clock.advance(HeadphonesWatcher::rereadDelay);
    EXPECT_EQ(spy->size(), 1) << "nothing for the keyboard, and the re-read found the level already shown";

    ASSERT_TRUE(bluez.disconnect(phones));
    // The disconnection is posted without any advance of the clock, and it drops the gauge even
    // though the level of 60 is known.
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy->size() == 2; }, patience));
    EXPECT_EQ(at(1),
        (NotchActivity{QStringLiteral("headphones"), QStringLiteral("Studio Phones"), QStringLiteral("Disconnected"),
            Gauge::none(), Tone::plain}));
}

// A second watcher is built here, because the fixture's own one exists before the device connects.
TEST_F(HeadphonesBluez, OneConnectedBeforeStartingPostsOnlyItsDisconnection)
{
    ASSERT_TRUE(bluez.addDevice(phones, QStringLiteral("Phones"), headphonesClass, QStringLiteral("audio-headphones")));
    ASSERT_TRUE(bluez.connect(phones));
    // The backend must already hold the connection when the new watcher starts; arriving later, it
    // would be a different case.
    ASSERT_TRUE(seen(phones, true));
    // The switch is stored before the watcher is built, and start() then works from the stored
    // value without a call to setEnabled.
    defaults->setBoolean(HeadphonesWatcher::enabledKey, true);
    HeadphonesWatcher started{*defaults, clock, *bluetooth};
    QSignalSpy posted(&started, &HeadphonesWatcher::noticed);
    started.start();
    clock.advance(10);
    // Real time for bus signals still under way, so that a late one would be caught by the
    // emptiness check below.
    QTest::qWait(200);
    EXPECT_TRUE(posted.isEmpty());
    ASSERT_TRUE(bluez.disconnect(phones));
    ASSERT_TRUE(QTest::qWaitFor([&] { return posted.size() == 1; }, patience));
    EXPECT_EQ(posted[0][0].value<NotchActivity>().detail, QStringLiteral("Disconnected"));
}

// The level arrives only after the connection. The first round lets the re-read post it, the
// second switches the watcher off in between and expects silence.
TEST_F(HeadphonesBluez, ALateBatteryGivesTheSecondNoticeAndSwitchingOffCancelsIt)
{
    for (const bool switchOff : {false, true}) {
        SCOPED_TRACE(switchOff ? "switched off during the re-read" : "watching");
        spy->clear();
        watcher->setEnabled(true);
        clock.advance(HeadphonesWatcher::quietWindow);
        // The first round leaves its device in the mock with a battery, so the second needs a new
        // address to begin without a level.
        const QString address = switchOff ? QStringLiteral("00:11:22:33:44:77") : phones;
        const QString name = switchOff ? QStringLiteral("Later") : QStringLiteral("Late");
        ASSERT_TRUE(bluez.addDevice(address, name, headphonesClass, QStringLiteral("audio-headset")));
        ASSERT_TRUE(bluez.connect(address));
        ASSERT_TRUE(QTest::qWaitFor([&] { return spy->size() == 1; }, patience));
        EXPECT_EQ(at(0).gauge, Gauge::none());
        ASSERT_TRUE(bluez.addBattery(address, 45));
        // The re-read runs inside the clock's advance below, so the level must be in the backend
        // by then.
        ASSERT_TRUE(seen(address, true, 45));
        if (switchOff)
            watcher->setEnabled(false);
        clock.advance(HeadphonesWatcher::rereadDelay);
        if (switchOff) {
            EXPECT_EQ(spy->size(), 1);
            continue;
        }
        // A plain check is enough, without waiting: the second notice is posted while the clock
        // advances.
        ASSERT_EQ(spy->size(), 2);
        EXPECT_EQ(at(1),
            (NotchActivity{QStringLiteral("headphones"), QStringLiteral("Late"), QStringLiteral("Connected"),
                Gauge::ring(45), Tone::good}));
        ASSERT_TRUE(bluez.disconnect(address));
        // The count of three is the two connection notices and this disconnection. Awaiting it
        // keeps it from landing in the next round, which clears the spy.
        ASSERT_TRUE(QTest::qWaitFor([&] { return spy->size() == 3; }, patience));
    }
}

} // namespace
} // namespace vesk::test
