/*
 * Checks the power, storage and network readings together with code that gathers their input.
 * Route condenses a network path into a status, the kinds in use and an interface name, and
 * StartupDisk reads name and capacity of the root volume; SystemReadings turns such values into a
 * headline, a detail, an optional fraction and notes. Missing values are tried at each of these
 * steps, and one case replays kernel dumps through RouteTable and SysfsNet to reach a Route from
 * raw bytes.
 */
#include "app/shell/readings/Route.h"
#include "app/shell/readings/StartupDisk.h"
#include "app/shell/readings/SystemReadings.h"
#include "platform/network/linux/RouteTable.h"
#include "platform/network/linux/SysfsNet.h"
#include "platform/volumes/SimulatedVolumes.h"
#include "shared/Measures.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace vesk;
using platform::network::InterfaceType;
using platform::network::NetworkPath;
using platform::network::PathStatus;

TEST(SystemReadings, PowerReading)
{
    EXPECT_EQ(SystemReadings::power(Battery{87, "On battery", 200, 512, 87, QStringLiteral("Normal")}),
        (InstrumentReading{"87%", "On battery", 0.87, {"Estimated health 87%", "512 charge cycles"}}));
    // A cycle count of 0 still gives its note; minutes and condition never show.
    EXPECT_EQ(SystemReadings::power(Battery{5, "Charging", 45, 0, {}, {}}),
        (InstrumentReading{"5%", "Charging", 0.05, {"0 charge cycles"}}));
    // An unknown charge gives a dash and no fraction, but the state is still shown.
    EXPECT_EQ(SystemReadings::power(Battery{{}, "On adapter", {}, {}, {}, {}}),
        (InstrumentReading{"—", "On adapter", std::nullopt, {}}));
    EXPECT_EQ(
        SystemReadings::power(std::nullopt), (InstrumentReading{"—", "No internal battery reading", std::nullopt, {}}));
}

TEST(SystemReadings, StorageReading)
{
    // The headline is the used share, (500 - 125) / 500 = 0.75, while the detail names what is
    // available.
    const Capacity capacity = *Capacity::make(500'000'000'000, 125'000'000'000);
    EXPECT_EQ(SystemReadings::storage(QStringLiteral("Archive"), capacity),
        (InstrumentReading{"75%", Measures::bytes(125'000'000'000) + " available", 0.75,
            {"Archive", Measures::bytes(500'000'000'000) + " total"}}));
    // A missing title and an empty one are treated alike. StartupDisk returns an empty name for a
    // volume without one, so both can occur.
    for (const auto& title : {std::optional<QString>{}, std::optional<QString>{QString()}})
        EXPECT_EQ(SystemReadings::storage(title, capacity).notes.front(), QStringLiteral("Startup volume"));
    // Without a capacity the title is dropped too, and the notes stay empty.
    EXPECT_EQ(SystemReadings::storage(QStringLiteral("Archive"), std::nullopt),
        (InstrumentReading{"—", "Capacity unavailable", std::nullopt, {}}));
}

TEST(SystemReadings, NetworkReading)
{
    const Route wifi{"Connected", true, "Wi-Fi", QStringLiteral("wlp0s20f3"), true};
    EXPECT_EQ(SystemReadings::network(wifi, -58),
        (InstrumentReading{"Connected", "Wi-Fi", std::nullopt, {"Signal -58 dBm", "Interface wlp0s20f3"}}));
    EXPECT_EQ(SystemReadings::network(Route{"Offline", false, "No active interface", {}, false}, std::nullopt),
        (InstrumentReading{"Offline", "No active interface", std::nullopt, {}}));
    // The signal does not depend on the route, so it gets its note while the route is still
    // unknown.
    EXPECT_EQ(SystemReadings::network(std::nullopt, -70),
        (InstrumentReading{"—", "Checking route", std::nullopt, {"Signal -70 dBm"}}));
    EXPECT_EQ(SystemReadings::network(std::nullopt, std::nullopt),
        (InstrumentReading{"—", "Checking route", std::nullopt, {}}));
}

TEST(Route, BuiltFromPaths)
{
    const auto wifi = platform::network::NetworkInterface{"wlp0s20f3", InterfaceType::wifi};
    const auto wired = platform::network::NetworkInterface{"enp0s31f6", InterfaceType::wiredEthernet};
    const auto tunnel = platform::network::NetworkInterface{"wg0", InterfaceType::other};
    // An interface is named when exactly one distinct name belongs to the used kinds of a
    // satisfied path. In the first case the wired one is left out because its kind is not in use;
    // two names give none, and wg0 listed twice counts once.
    const struct {
        const char* name;
        NetworkPath path;
        // The last flag needs both a satisfied path and Wi-Fi among the used kinds. The label does
        // not follow the path's order: one that lists Ethernet first still reads Wi-Fi + Ethernet.
        Route expected;
    } cases[] = {
        {"Wi-Fi", {PathStatus::satisfied, {wifi, wired}, {InterfaceType::wifi}},
            {"Connected", true, "Wi-Fi", QStringLiteral("wlp0s20f3"), true}},
        {"two kinds, two names",
            {PathStatus::satisfied, {wired, wifi}, {InterfaceType::wiredEthernet, InterfaceType::wifi}},
            {"Connected", true, "Wi-Fi + Ethernet", std::nullopt, true}},
        {"one name of a used kind twice", {PathStatus::satisfied, {tunnel, tunnel, wifi}, {InterfaceType::other}},
            {"Connected", true, "Other", QStringLiteral("wg0"), false}},
        {"offline keeps its kinds", {PathStatus::unsatisfied, {wifi}, {InterfaceType::wifi}},
            {"Offline", false, "Wi-Fi", std::nullopt, false}},
        {"on demand", {PathStatus::requiresConnection, {}, {InterfaceType::cellular}},
            {"On demand", false, "Cellular", std::nullopt, false}},
        {"invalid", {PathStatus::invalid, {}, {}}, {"Unknown", false, "No active interface", std::nullopt, false}},
        {"loopback is no kind", {PathStatus::satisfied, {}, {InterfaceType::loopback}},
            {"Connected", true, "No active interface", std::nullopt, false}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Route::fromPath(c.path), c.expected) << c.name;
}

TEST(Route, FromRecordedKernelDumps)
{
    const QString base = QStringLiteral(VESK_TEST_SOURCE_DIR "/platform/network/");
    const platform::network::SysfsNet sysfs(base + QStringLiteral("fixtures/machines"));
    const struct {
        const char* machine;
        Route expected;
    } machines[] = {
        {"laptop-wifi", {"Connected", true, "Wi-Fi", QStringLiteral("wlp0s20f3"), true}},
        {"laptop-docked", {"Connected", true, "Ethernet", QStringLiteral("enp0s31f6"), false}},
        {"laptop-offline", {"Offline", false, "No active interface", std::nullopt, false}},
    };
    for (const auto& m : machines) {
        // A new table for each machine keeps one laptop's links and routes out of the next result.
        platform::network::RouteTable table;
        for (const char* part : {"-links.bin", "-routes.bin"}) {
            QFile file(base + QStringLiteral("recordings/") + QLatin1String(m.machine) + QLatin1String(part));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            table.feed(file.readAll());
        }
        // The table takes the kind of a link from this callback, which asks the sysfs fixtures
        // instead of the running machine.
        EXPECT_EQ(Route::fromPath(table.path([&](const auto& link) { return sysfs.classify(link); })), m.expected)
            << m.machine;
    }
}

TEST(StartupDisk, NameAndCapacityOfTheRootVolume)
{
    using platform::volumes::VolumeValues;
    // Available may equal the total, as 1000 of 1000 does, but not exceed it; a total of 0 or a
    // negative available figure gives no result. A missing name is no obstacle: it comes back as
    // an empty string.
    const struct {
        const char* name;
        std::optional<VolumeValues> values;
        std::optional<std::pair<QString, Capacity>> expected;
    } cases[] = {
        {"named", VolumeValues{"Macintosh", 1000, 250, true},
            std::pair{QStringLiteral("Macintosh"), Capacity{1000, 250}}},
        {"no name", VolumeValues{std::nullopt, 1000, 1000, true}, std::pair{QString(), Capacity{1000, 1000}}},
        {"unreadable", std::nullopt, std::nullopt},
        {"no total", VolumeValues{"x", std::nullopt, 5, true}, std::nullopt},
        {"no available", VolumeValues{"x", 5, std::nullopt, true}, std::nullopt},
        {"more available than total", VolumeValues{"x", 1000, 1001, true}, std::nullopt},
        {"empty volume", VolumeValues{"x", 0, 0, true}, std::nullopt},
        {"negative available", VolumeValues{"x", 10, -1, true}, std::nullopt},
    };
    for (const auto& c : cases) {
        platform::volumes::SimulatedVolumes volumes;
        volumes.addVolume(QStringLiteral("/"), c.values);
        EXPECT_EQ(StartupDisk::read(volumes), c.expected) << c.name;
    }
}
