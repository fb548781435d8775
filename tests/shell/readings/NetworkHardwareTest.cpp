/*
 * Checks how Wi-Fi figures and traffic counters are taken from a network source and cleaned up.
 * Most tests fill a SimulatedNetwork and compare the whole reading, so a figure that should be
 * absent counts as much as one that is present. The last test runs the same calls on a
 * LinuxNetwork pointed at a folder of fixture files.
 */
#include "app/shell/readings/NetworkHardware.h"
#include "platform/network/SimulatedNetwork.h"
#include "platform/network/linux/LinuxNetwork.h"

#include <gtest/gtest.h>

#include <limits>

using namespace vesk;
using platform::network::LinkCounters;
using platform::network::SimulatedNetwork;
using platform::network::WiFiInterfaceState;

TEST(NetworkHardware, WiFiFiguresKeepOnlyPlausibleValues)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The two rows list their figures in different orders: the radio gives the rate before the
    // channel, the reading the channel before the rate. A signal above 0, a noise of 0 and a rate
    // that is zero, negative or not finite all become absent, each without affecting the others.
    const struct {
        const char* name;
        WiFiInterfaceState radio;
        WiFiReading expected;
    } cases[] = {
        {"associated", {"wlan0", -58, -92, 866.7, 100}, {-58, -92, 100, 866.7}},
        {"nothing known", {"wlan0", 0, 0, 0, std::nullopt}, {}},
        {"positive signal", {"wlan0", 3, -90, 54, 6}, {std::nullopt, -90, 6, 54}},
        {"rate not finite", {"wlan0", -60, 0, nan, 1}, {-60, std::nullopt, 1, std::nullopt}},
        {"negative rate", {"wlan0", -60, 0, -5, std::nullopt}, {-60, std::nullopt, std::nullopt, std::nullopt}},
    };
    for (const auto& c : cases) {
        SimulatedNetwork network;
        network.setWifiInterfaces({c.radio});
        // The expected value is a reading, not an empty optional, so "nothing known" must still
        // yield a reading, with all its figures absent.
        EXPECT_EQ(NetworkHardware::wifi(network, QStringLiteral("wlan0")), c.expected) << c.name;
    }
}

// A name that is no Wi-Fi interface is treated like no name: both give wlan0, the first in the
// list, on channel 1. Without any interface there is no reading.
TEST(NetworkHardware, WiFiFallsBackToTheDefaultInterface)
{
    SimulatedNetwork network;
    EXPECT_FALSE(NetworkHardware::wifi(network, std::nullopt).has_value());
    EXPECT_FALSE(NetworkHardware::wifi(network, QStringLiteral("wlan0")).has_value());
    network.setWifiInterfaces({{"wlan0", -40, 0, 0, 1}, {"wlan1", -70, 0, 0, 2}});
    EXPECT_EQ(NetworkHardware::wifi(network, QStringLiteral("wlan1"))->channel, 2);
    EXPECT_EQ(NetworkHardware::wifi(network, QStringLiteral("eth0"))->channel, 1);
    EXPECT_EQ(NetworkHardware::wifi(network, std::nullopt)->channel, 1);
}

TEST(NetworkHardware, CountersPreferTheWideStatistics)
{
    SimulatedNetwork network;
    // Both figures exceed 4,294,967,295, the largest 32-bit value. The list below holds 7 and 8
    // for the same name, so a wrong choice of source would show.
    network.setInterface(QStringLiteral("wlan0"), 3, LinkCounters{5'000'000'000'000, 6'000'000'000});
    network.setInterface(QStringLiteral("eth0"), 2, std::nullopt);
    network.setInterface(QStringLiteral("odd0"), 70000, LinkCounters{1, 1});
    network.setInterfaceList(std::vector<platform::network::LinkEntry>{{"wlan0", LinkCounters{7, 8}},
        {"eth0", std::nullopt}, {"eth0", LinkCounters{100, 200}}, {"odd0", LinkCounters{9, 9}}});
    // Counters beyond 32 bits come through whole.
    EXPECT_EQ(NetworkHardware::counters(network, QStringLiteral("wlan0")),
        (TrafficCounter{5'000'000'000'000, 6'000'000'000}));
    // No wide figures: the first list entry of that name that has counters.
    EXPECT_EQ(NetworkHardware::counters(network, QStringLiteral("eth0")), (TrafficCounter{100, 200}));
    // An index out of range skips the wide figures.
    EXPECT_EQ(NetworkHardware::counters(network, QStringLiteral("odd0")), (TrafficCounter{9, 9}));
    // A name that is no interface.
    EXPECT_FALSE(NetworkHardware::counters(network, QStringLiteral("nosuch0")).has_value());
    // With the list gone too, eth0 has neither source left, and the result is absent rather than
    // zero.
    network.setInterfaceList(std::nullopt);
    EXPECT_FALSE(NetworkHardware::counters(network, QStringLiteral("eth0")).has_value());
}

// The expected figures come from the fixture files, so changing those files means changing the
// numbers here.
TEST(NetworkHardware, ReadsALaptopsClassFolder)
{
    const platform::network::LinuxNetwork network(
        QStringLiteral(VESK_TEST_SOURCE_DIR "/platform/network/fixtures/machines"));
    EXPECT_EQ(NetworkHardware::counters(network, QStringLiteral("enp0s31f6")), (TrafficCounter{7834512993, 912345678}));
    EXPECT_EQ(NetworkHardware::wifi(network, QStringLiteral("wlp0s20f3")),
        (WiFiReading{-56, std::nullopt, std::nullopt, std::nullopt}));
    // The USB stick radio reports nothing yet: a reading with every figure absent.
    EXPECT_EQ(NetworkHardware::wifi(network, QStringLiteral("wlx00c0ca")), WiFiReading{});
}
