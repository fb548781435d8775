// The headphones watcher on simulated Bluetooth devices and the manual clock.
#include "app/tools/notices/HeadphonesWatcher.h"
#include "platform/bluetooth/Bluetooth.h"
#include "platform/clock/ManualClock.h"
#include "platform/defaults/Defaults.h"

#include "tests/support/TestEnvironment.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace vesk::test {
namespace {

using platform::bluetooth::Device;
using Gauge = NotchActivity::Gauge;
using Tone = NotchActivity::Tone;

constexpr quint32 headsetClass = 0x240418; // audio major class, headphones
// The major class sits in bits 8 to 12 of a Bluetooth class: 0x2540 gives 5 there, where the
// headset class gives 4 for audio.
constexpr quint32 keyboardClass = 0x002540;

// The id and the address both come from the name, so a second call with the same name describes
// the same device in a new state. "AirPods Pro" gives the id /org/bluez/hci0/dev_AIRPODS_PRO.
Device headset(const QString& name, std::optional<int> battery = std::nullopt, bool connected = true)
{
    Device d;
    d.id = QStringLiteral("/org/bluez/hci0/dev_") + name.toUpper().replace(QLatin1Char(' '), QLatin1Char('_'));
    // The remainder plus 10 lies between 10 and 99, which keeps the last part at two digits. Two
    // names may share an address, but their ids still differ.
    d.address = QStringLiteral("AA:BB:CC:00:00:") + QString::number(qHash(name) % 90 + 10);
    d.name = name;
    d.deviceClass = headsetClass;
    d.icon = QStringLiteral("audio-headphones");
    d.connected = connected;
    d.battery = battery;
    return d;
}

// The tone is taken from toneForCharge itself, so comparing with this does not test the
// thresholds; the table of levels in the connect and disconnect test does that with written-out
// tones.
NotchActivity connectedNotice(const QString& symbol, const QString& name, std::optional<int> level)
{
    if (!level)
        return {symbol, name, QStringLiteral("Connected"), Gauge::none(), Tone::plain};
    return {symbol, name, QStringLiteral("Connected"), Gauge::ring(*level), NotchActivity::toneForCharge(*level)};
}

// Changes put into the simulated Bluetooth reach the watcher within the call, so tests check the
// spy directly after put() and advance the clock only for the quiet window and the re-read.
class Headphones : public ::testing::Test {
protected:
    // Switches on and lets the quiet window pass.
    void watch()
    {
        watcher.setEnabled(true);
        clock.advance(HeadphonesWatcher::quietWindow);
    }

    std::vector<NotchActivity> notices() const
    {
        std::vector<NotchActivity> out;
        for (const auto& args : spy)
            out.push_back(args.at(0).value<NotchActivity>());
        return out;
    }

    // The order matters: the watcher takes references to the clock, the settings and the
    // Bluetooth, and the spy connects to the watcher, so each must be built after what it uses.
    platform::clock::ManualClock clock;
    std::unique_ptr<platform::defaults::Defaults> defaults =
        platform::defaults::Defaults::isolated(TestEnvironment::current().makeFolder(QStringLiteral("defaults")));
    platform::bluetooth::SimulatedBluetooth bluetooth;
    HeadphonesWatcher watcher{*defaults, clock, bluetooth};
    QSignalSpy spy{&watcher, &HeadphonesWatcher::noticed};
};

// These are the static rules that the notices build on, checked without a running watcher.
TEST_F(Headphones, SymbolsAndAudioDevices)
{
    // Case does not matter, and the more specific name wins: "My AirPods Max" also contains
    // "AirPods" but gets its own symbol. A name that fits none falls back to plain headphones.
    const struct {
        const char* name;
        const char* symbol;
    } symbols[] = {{"My AirPods Max", "airpodsmax"}, {"AirPods Pro", "airpodspro"}, {"airpods", "airpods"},
        {"Beats Studio", "beats.headphones"}, {"Studio Speaker", "headphones"}};
    for (const auto& c : symbols) {
        // The flag makes no difference for names like these, so both values are expected to give
        // the same symbol.
        EXPECT_EQ(HeadphonesWatcher::symbol(QString::fromUtf8(c.name), true), QString::fromUtf8(c.symbol));
        EXPECT_EQ(HeadphonesWatcher::symbol(QString::fromUtf8(c.name), false), QString::fromUtf8(c.symbol));
    }

    Device d = headset(QStringLiteral("Phones"));
    EXPECT_TRUE(HeadphonesWatcher::isAudio(d));
    // The icon still says headphones at this point, so only the class can turn the answer to no.
    d.deviceClass = keyboardClass;
    EXPECT_FALSE(HeadphonesWatcher::isAudio(d)) << "the class decides over the icon";
    d.deviceClass.reset();
    EXPECT_TRUE(HeadphonesWatcher::isAudio(d)) << "a Low Energy device without a class goes by its icon";
    d.icon = QStringLiteral("input-keyboard");
    EXPECT_FALSE(HeadphonesWatcher::isAudio(d));

    // A level counts from 1 to 100. Both 0 and 101 read as no level, just like a device that
    // reports none.
    for (const auto& [level, read] : std::vector<std::pair<std::optional<int>, std::optional<int>>>{
             {60, 60}, {1, 1}, {100, 100}, {0, std::nullopt}, {101, std::nullopt}, {std::nullopt, std::nullopt}}) {
        // The device is a keyboard by its icon by now, which has no bearing on how the level is
        // read.
        d.battery = level;
        EXPECT_EQ(HeadphonesWatcher::battery(d), read);
    }
}

TEST_F(Headphones, ConnectAndDisconnectNoticesCarryTheBatteryAndItsTone)
{
    watch();
    // One level for each tone, so the three steps of the charge colouring are all seen in a real
    // notice.
    const struct {
        int level;
        Tone tone;
    } levels[] = {{60, Tone::good}, {15, Tone::warning}, {8, Tone::critical}};
    for (const auto& c : levels) {
        spy.clear();
        // Both calls carry the same id, so the simulation sees one device connecting and then
        // leaving. That gives two notices, and the next round can connect it afresh.
        bluetooth.put(headset(QStringLiteral("AirPods Pro"), c.level));
        bluetooth.put(headset(QStringLiteral("AirPods Pro"), c.level, false));
        ASSERT_EQ(spy.size(), 2);
        EXPECT_EQ(notices()[0],
            (NotchActivity{QStringLiteral("airpodspro"), QStringLiteral("AirPods Pro"), QStringLiteral("Connected"),
                Gauge::ring(c.level), c.tone}));
        EXPECT_EQ(notices()[1],
            (NotchActivity{QStringLiteral("airpodspro"), QStringLiteral("AirPods Pro"), QStringLiteral("Disconnected"),
                Gauge::none(), Tone::plain}));
        // The connection above had a re-read ahead of it; the device is gone when it falls due, so
        // the count must stay at two.
        clock.advance(HeadphonesWatcher::rereadDelay);
        EXPECT_EQ(spy.size(), 2) << "gone before the re-read";
    }
    // The level outlives the disconnection, stored under the device's name, and the last round's 8
    // has replaced the earlier ones.
    EXPECT_EQ(watcher.batteries().at(QStringLiteral("AirPods Pro")), 8);

    // Keyboards and nameless devices are ignored.
    spy.clear();
    // It has a name, a valid level and a headphones icon, so the class alone keeps it out.
    Device keyboard = headset(QStringLiteral("Keys"), 50);
    keyboard.deviceClass = keyboardClass;
    bluetooth.put(keyboard);
    Device nameless = headset(QStringLiteral("x"));
    nameless.name.reset();
    bluetooth.put(nameless);
    // Removing a connected device could pass for a disconnection, so that path has to stay silent
    // for ignored devices too.
    bluetooth.remove(keyboard.id);
    bluetooth.remove(nameless.id);
    clock.advance(10);
    EXPECT_TRUE(spy.isEmpty());
}

TEST_F(Headphones, DevicesConnectedBeforeStartingPostOnlyTheirDisconnection)
{
    bluetooth.put(headset(QStringLiteral("Studio"), 70));
    defaults->setBoolean(HeadphonesWatcher::enabledKey, true);
    // The fixture's watcher was built before the device connected; this one finds it already there
    // when it starts.
    HeadphonesWatcher started{*defaults, clock, bluetooth};
    QSignalSpy posted(&started, &HeadphonesWatcher::noticed);
    started.start();
    EXPECT_TRUE(started.watching());
    // The level is remembered from the start although no notice showed it.
    EXPECT_EQ(started.batteries().at(QStringLiteral("Studio")), 70);
    // A connection within the quiet window posts nothing either.
    bluetooth.put(headset(QStringLiteral("Other")));
    // Moving the clock on shows that the connections were dropped and not merely held back for
    // later.
    clock.advance(10);
    EXPECT_TRUE(posted.isEmpty());

    bluetooth.put(headset(QStringLiteral("Studio"), 70, false));
    // The watcher took the device as connected without announcing it, which is why its leaving can
    // still be told.
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0][0].value<NotchActivity>().detail, QStringLiteral("Disconnected"));
}

// The same device goes through a late level, a reconnection with a known level and one without,
// each building on what the watcher remembered before.
TEST_F(Headphones, ALateBatteryGivesASecondNoticeAfterTheReRead)
{
    watch();
    bluetooth.put(headset(QStringLiteral("Phones")));
    ASSERT_EQ(notices(), std::vector{connectedNotice(QStringLiteral("headphones"), QStringLiteral("Phones"), {})});
    bluetooth.put(headset(QStringLiteral("Phones"), 40));
    // Stopping just short of the delay shows that a level arriving while connected posts nothing
    // by itself; it waits for the re-read.
    clock.advance(HeadphonesWatcher::rereadDelay - 0.01);
    EXPECT_EQ(spy.size(), 1);
    clock.advance(0.01);
    EXPECT_EQ(notices().back(), connectedNotice(QStringLiteral("headphones"), QStringLiteral("Phones"), 40));

    // Reconnecting at the level shown: one notice. Reconnecting unread: the remembered level.
    spy.clear();
    // Two notices, one for leaving and one for coming back at 40. The re-read finds 40 again and
    // adds none.
    bluetooth.put(headset(QStringLiteral("Phones"), 40, false));
    bluetooth.put(headset(QStringLiteral("Phones"), 40));
    clock.advance(HeadphonesWatcher::rereadDelay);
    EXPECT_EQ(spy.size(), 2);
    spy.clear();
    // The level is now missing from the device, so the 40 in the next notice can only come from
    // the watcher's memory.
    bluetooth.put(headset(QStringLiteral("Phones"), std::nullopt, false));
    bluetooth.put(headset(QStringLiteral("Phones")));
    EXPECT_EQ(notices().back(), connectedNotice(QStringLiteral("headphones"), QStringLiteral("Phones"), 40));
    clock.advance(HeadphonesWatcher::rereadDelay);
    EXPECT_EQ(spy.size(), 2) << "no level read at the re-read: nothing more";
}

TEST_F(Headphones, SwitchingOffCancelsThePendingReRead)
{
    watch();
    bluetooth.put(headset(QStringLiteral("Phones")));
    // The level is in place before the switch-off, so a re-read left running would have something
    // new to post.
    bluetooth.put(headset(QStringLiteral("Phones"), 55));
    ASSERT_EQ(spy.size(), 1);
    QSignalSpy enabled(&watcher, &HeadphonesWatcher::enabledChanged);
    watcher.setEnabled(false);
    EXPECT_EQ(enabled.size(), 1);
    // The switch is written to the settings at once, so a later watcher starts from it.
    EXPECT_EQ(defaults->boolean(HeadphonesWatcher::enabledKey), false);
    clock.advance(HeadphonesWatcher::rereadDelay);
    // After the cancelled re-read, a disconnection and a fresh connection are tried as well, and
    // the count stays at the one notice from before.
    bluetooth.put(headset(QStringLiteral("Phones"), 55, false));
    bluetooth.put(headset(QStringLiteral("Other")));
    EXPECT_EQ(spy.size(), 1) << "nothing follows the switch-off";
}

} // namespace
} // namespace vesk::test
