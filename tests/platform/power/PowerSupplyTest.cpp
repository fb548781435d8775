/*
 * Checks how LinuxPower turns the power_supply folders of fixture machines into source
 * descriptions and battery figures, and how it polls those folders for changes. Tests that just
 * read use the fixtures in place; the polling tests work on a copy and edit its uevent files. Time
 * comes from a ManualClock, so an edit is noticed when the test advances the clock far enough,
 * without real waiting. The last test covers SimulatedPower, whose changes are fired by hand.
 */
#include "platform/clock/ManualClock.h"
#include "platform/power/SimulatedPower.h"
#include "platform/power/linux/LinuxPower.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace key = platform::power::key;
using platform::clock::ManualClock;
using platform::power::Description;
using platform::power::LinuxPower;

namespace {

QString fixture(const char* machine)
{
    return QStringLiteral(VESK_TEST_SOURCE_DIR "/platform/power/fixtures/") + QLatin1String(machine);
}

// A writable copy of a fixture machine inside the test's home.
QString copyOf(const char* machine)
{
    const QString target = vesk::test::TestEnvironment::current().makeFolder(QLatin1String(machine));
    // The "/." copies the contents of the machine folder into the target, which exists already;
    // without it cp would create a subfolder there and the "/sys" paths would not match.
    QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), fixture(machine) + QStringLiteral("/."), target});
    return target;
}

// Replaces every occurrence of `from`, which need not be a whole line. An ASSERT that fails here
// leaves this helper but not the calling test, which goes on with the failure recorded.
void replaceLine(const QString& file, const QByteArray& from, const QByteArray& to)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray text = f.readAll();
    f.close();
    // Without this check an edit that matches nothing would pass unnoticed, and a test expecting
    // no notification would succeed for the wrong reason.
    ASSERT_TRUE(text.contains(from));
    text.replace(from, to);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// `battery` is the complete description expected of the first source and `smartBattery` the
// complete set of smart battery figures; a key left out of a row must be absent from the result
// too.
struct Laptop {
    const char* machine;
    QVariantMap battery;
    QVariantMap smartBattery;
};

} // namespace

TEST(LinuxPowerSupplies, DescribeLaptopBatteriesAsPowerSources)
{
    // In these rows one of the two times is -1: the time to empty while charging, the time to full
    // otherwise. The "framework-limit" machine is on AC power at 80 without charging, and so still
    // has a time to empty. "xps-charging" lists no cycle count, so that key must be missing,
    // whereas a count of 0 is reported as a figure.
    const std::vector<Laptop> laptops = {
        {"thinkpad-battery",
            {{key::transportType, "Internal"}, {key::currentCapacity, 70}, {key::maxCapacity, 100},
                {key::isCharging, false}, {key::powerSourceState, "Battery Power"}, {key::timeToEmpty, 279},
                {key::timeToFullCharge, -1}},
            {{key::designCapacity, 50500}, {key::nominalChargeCapacity, 44380}, {key::cycleCount, 112}}},
        {"xps-charging",
            {{key::transportType, "Internal"}, {key::currentCapacity, 69}, {key::maxCapacity, 100},
                {key::isCharging, true}, {key::powerSourceState, "AC Power"}, {key::timeToEmpty, -1},
                {key::timeToFullCharge, 45}},
            {{key::designCapacity, 6710}, {key::nominalChargeCapacity, 5963}}},
        {"framework-limit",
            {{key::transportType, "Internal"}, {key::currentCapacity, 80}, {key::maxCapacity, 100},
                {key::isCharging, false}, {key::powerSourceState, "AC Power"}, {key::timeToEmpty, 500},
                {key::timeToFullCharge, -1}, {key::health, "Good"}},
            {{key::designCapacity, 3572}, {key::nominalChargeCapacity, 3572}, {key::cycleCount, 0}}},
        {"attributes",
            {{key::transportType, "Internal"}, {key::currentCapacity, 42}, {key::maxCapacity, 100},
                {key::isCharging, false}, {key::powerSourceState, "Battery Power"}, {key::timeToEmpty, 120},
                {key::timeToFullCharge, -1}},
            {{key::designCapacity, 50000}, {key::nominalChargeCapacity, 40000}, {key::cycleCount, 300}}},
    };
    ManualClock clock;
    for (const auto& laptop : laptops) {
        SCOPED_TRACE(laptop.machine);
        LinuxPower power(clock, fixture(laptop.machine));
        const auto sources = power.powerSources();
        ASSERT_TRUE(sources.has_value());
        ASSERT_FALSE(sources->empty());
        ASSERT_TRUE(sources->front().has_value());
        // Compare as text so a whole number of another width still matches.
        for (auto it = laptop.battery.begin(); it != laptop.battery.end(); ++it)
            EXPECT_EQ(sources->front()->value(it.key()).toString(), it.value().toString()) << it.key().toStdString();
        // The loop finds missing or different values, and the equal size rules out extra keys.
        EXPECT_EQ(sources->front()->size(), laptop.battery.size());
        const auto smart = power.smartBattery();
        ASSERT_TRUE(smart.has_value());
        // Map keys come out sorted, so the two lists are equal exactly when both maps hold the
        // same keys.
        EXPECT_EQ(smart->keys(), laptop.smartBattery.keys());
        for (auto it = laptop.smartBattery.begin(); it != laptop.smartBattery.end(); ++it)
            EXPECT_EQ(smart->value(it.key()).toLongLong(), it.value().toLongLong()) << it.key().toStdString();
    }
}

TEST(LinuxPowerSupplies, PeripheralBatteriesAndAdaptersAreNotTheInternalBattery)
{
    ManualClock clock;
    // The ThinkPad's mouse is a second source, never internal; its USB-C port is no source at all.
    const auto thinkpad = LinuxPower(clock, fixture("thinkpad-battery")).powerSources();
    ASSERT_TRUE(thinkpad && thinkpad->size() == 2);
    EXPECT_FALSE((*thinkpad)[1]->contains(key::transportType));

    // Three cases that must stay apart: a peripheral battery gives one source without a transport
    // type, a power-supply class with nothing in it gives an empty list, and a missing class gives
    // no list. None of them has a smart battery.
    const auto desktop = LinuxPower(clock, fixture("desktop"));
    ASSERT_TRUE(desktop.powerSources() && desktop.powerSources()->size() == 1);
    EXPECT_FALSE(desktop.powerSources()->front()->contains(key::transportType));
    EXPECT_FALSE(desktop.smartBattery().has_value());

    const auto bare = LinuxPower(clock, fixture("desktop-bare"));
    ASSERT_TRUE(bare.powerSources().has_value());
    EXPECT_TRUE(bare.powerSources()->empty());
    EXPECT_FALSE(bare.smartBattery().has_value());

    // No power-supply class at all: the information cannot be read.
    const auto none = LinuxPower(clock, vesk::test::TestEnvironment::current().makeFolder(QStringLiteral("empty")));
    EXPECT_FALSE(none.powerSources().has_value());
    EXPECT_FALSE(none.smartBattery().has_value());
}

TEST(LinuxPowerSupplies, DamagedFilesReadAsMissingFigures)
{
    ManualClock clock;
    LinuxPower power(clock, fixture("broken"));
    const auto sources = power.powerSources();
    // Both folders keep their place in the list; damage empties an entry or drops keys from it,
    // but does not remove it.
    ASSERT_TRUE(sources && sources->size() == 2);
    const auto& bat0 = (*sources)[0];
    ASSERT_TRUE(bat0.has_value());
    EXPECT_EQ(bat0->value(key::transportType).toString(), QStringLiteral("Internal"));
    EXPECT_FALSE(bat0->contains(key::currentCapacity));
    EXPECT_FALSE(bat0->contains(key::maxCapacity));
    // A missing key would read as 0 here, so -1 shows that the key is present.
    EXPECT_EQ(bat0->value(key::timeToEmpty).toInt(), -1);
    // A battery folder with an empty uevent has a description that cannot be read.
    EXPECT_FALSE((*sources)[1].has_value());
    const auto smart = power.smartBattery();
    // The battery was found, so there is a result, but none of its figures could be read: an empty
    // map, not nullopt.
    ASSERT_TRUE(smart.has_value());
    EXPECT_TRUE(smart->isEmpty());
}

TEST(LinuxPowerSupplies, PollNoticesStateAndChargeChangesButNotPowerDraw)
{
    ManualClock clock;
    const QString root = copyOf("thinkpad-battery");
    const QString uevent = root + QStringLiteral("/sys/class/power_supply/BAT0/uevent");
    const QString adapter = root + QStringLiteral("/sys/class/power_supply/AC/uevent");
    LinuxPower power(clock, root);
    int changes = 0;
    auto source = power.notifications([&] { ++changes; });
    ASSERT_NE(source, nullptr);

    // Nothing was edited yet, so the first poll after subscribing must not count as a change.
    clock.advance(LinuxPower::pollInterval);
    EXPECT_EQ(changes, 0);
    replaceLine(uevent, "POWER_SUPPLY_POWER_NOW=6732000", "POWER_SUPPLY_POWER_NOW=9100000");
    clock.advance(LinuxPower::pollInterval);
    EXPECT_EQ(changes, 0);
    replaceLine(uevent, "POWER_SUPPLY_CAPACITY=70", "POWER_SUPPLY_CAPACITY=69");
    // Stops 0.01 short of the poll, so the edit is on disk but not yet noticed; the next 0.01
    // completes the interval and the poll reports it.
    clock.advance(LinuxPower::pollInterval - 0.01);
    EXPECT_EQ(changes, 0);
    clock.advance(0.01);
    EXPECT_EQ(changes, 1);
    replaceLine(adapter, "POWER_SUPPLY_ONLINE=0", "POWER_SUPPLY_ONLINE=1");
    clock.advance(LinuxPower::pollInterval);
    EXPECT_EQ(changes, 2);
    // Ten more polls over unchanged files add nothing: a change is told once, not on each poll
    // that still sees it.
    clock.advance(10 * LinuxPower::pollInterval);
    EXPECT_EQ(changes, 2);

    // Dropping the handle ends the subscription. The pending count of 0 shows that the poll timer
    // itself is gone from the clock, not just that the callback is no longer called.
    source.reset();
    replaceLine(uevent, "POWER_SUPPLY_CAPACITY=69", "POWER_SUPPLY_CAPACITY=68");
    clock.advance(LinuxPower::pollInterval);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST(LinuxPowerSupplies, AMachineWithoutSuppliesLooksOnceAMinuteAndOftenOnceOneCame)
{
    ManualClock clock;
    const QString root = copyOf("desktop-bare");
    LinuxPower power(clock, root);
    int changes = 0;
    auto source = power.notifications([&] { ++changes; });
    ASSERT_NE(source, nullptr);

    // A battery plugged in is told within the minute, not at the next few seconds.
    QProcess::execute(QStringLiteral("cp"),
        {QStringLiteral("-a"), fixture("thinkpad-battery") + QStringLiteral("/sys/class/power_supply/BAT0"),
            root + QStringLiteral("/sys/class/power_supply/")});
    clock.advance(LinuxPower::pollInterval);
    EXPECT_EQ(changes, 0);
    // Advances by the remainder, so that exactly one barePollInterval has passed since
    // subscribing.
    clock.advance(LinuxPower::barePollInterval - LinuxPower::pollInterval);
    EXPECT_EQ(changes, 1);
    // From then on a change is told at the next short poll.
    replaceLine(root + QStringLiteral("/sys/class/power_supply/BAT0/uevent"), "POWER_SUPPLY_CAPACITY=70",
        "POWER_SUPPLY_CAPACITY=69");
    clock.advance(LinuxPower::pollInterval);
    EXPECT_EQ(changes, 2);
}

TEST(SimulatedPower, NotifiesLiveSourcesAndCanRefuseOne)
{
    platform::power::SimulatedPower power;
    int first = 0;
    int second = 0;
    auto a = power.notifications([&] { ++first; });
    auto b = power.notifications([&] { ++second; });
    power.fireChange();
    // Counts 2 and 1: the first callback gets both changes, the second only the one fired before
    // its handle was dropped.
    b.reset();
    power.fireChange();
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 1);
    // Refusal concerns new subscriptions. The one held in `a` stays, hence the count of 1.
    power.setNotificationsAvailable(false);
    EXPECT_EQ(power.notifications([] {}), nullptr);
    EXPECT_EQ(power.notificationCount(), 1u);
}
