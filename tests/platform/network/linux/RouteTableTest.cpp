/*
 * Replays recorded netlink dumps against a fixture folder laid out like sysfs, so that the path
 * logic can be checked for several machines on any one. A machine name picks two recordings, links
 * and routes, which fill one table; the table gives a path with the sysfs reader supplying link
 * types. Further tests damage a recording, and query the sysfs reader and the network class
 * directly on the same fixtures.
 */
#include "platform/network/linux/LinuxNetwork.h"
#include "platform/network/linux/RouteTable.h"
#include "platform/network/linux/SysfsNet.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>

#include <linux/netlink.h>
#include <linux/rtnetlink.h>

#include <gtest/gtest.h>

using namespace platform::network;

namespace {

// Built from a folder fixed at compile time, so the tests do not depend on the working directory.
QString source(const QString& relative)
{
    return QStringLiteral(VESK_TEST_SOURCE_DIR "/platform/network/") + relative;
}

QByteArray recording(const char* name)
{
    QFile file(source(QStringLiteral("recordings/") + QLatin1String(name) + QStringLiteral(".bin")));
    // ASSERT cannot be used in a function that returns a value, so a missing file is reported here
    // and then read as empty bytes.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// The kernel's answers to a link dump and a route dump, as recorded on a machine of that shape.
RouteTable recorded(const char* machine)
{
    RouteTable table;
    // Both dumps go into the same table, and each must reach its own end message to count as done.
    EXPECT_EQ(table.feed(recording((std::string(machine) + "-links").c_str())), RouteTable::Feed::done);
    EXPECT_EQ(table.feed(recording((std::string(machine) + "-routes").c_str())), RouteTable::Feed::done);
    return table;
}

NetworkPath pathOf(const char* machine)
{
    // The replayed machines share this one tree, so the type of a link comes from the fixtures and
    // not from the machine running the test.
    const SysfsNet sysfs(source(QStringLiteral("fixtures/machines")));
    return recorded(machine).path([&](const LinkInfo& link) { return sysfs.classify(link); });
}

std::vector<QString> names(const NetworkPath& path)
{
    std::vector<QString> result;
    for (const auto& interface : path.availableInterfaces)
        result.push_back(interface.name);
    return result;
}

} // namespace

TEST(RouteTable, RecordedDumpsGiveThePathTheMachineUses)
{
    const struct {
        const char* machine;
        PathStatus status;
        std::vector<InterfaceType> used;
        std::vector<QString> available;
    } machines[] = {
        // Laptop on Wi-Fi; its wired port has no cable; the veth peer is up but carries no default.
        {"laptop-wifi", PathStatus::satisfied, {InterfaceType::wifi}, {"wlp0s20f3", "peer1"}},
        // Docked: both have defaults, the lower metric (the cable) wins in both families.
        {"laptop-docked", PathStatus::satisfied, {InterfaceType::wiredEthernet},
            {"enp0s31f6", "peer0", "wlp0s20f3", "peer1"}},
        // A tunnel's table takes everything; an unreachable default elsewhere leads nowhere.
        {"desktop-vpn", PathStatus::satisfied, {InterfaceType::other}, {"vpn0", "peer0", "eno1", "peer1"}},
        {"laptop-offline", PathStatus::unsatisfied, {}, {"peer1", "wlp0s20f3"}},
        {"server", PathStatus::satisfied, {InterfaceType::other}, {"eth0"}},
    };
    for (const auto& m : machines) {
        SCOPED_TRACE(m.machine);
        const NetworkPath path = pathOf(m.machine);
        EXPECT_EQ(path.status, m.status);
        EXPECT_EQ(path.usedTypes, m.used);
        auto available = names(path);
        // The carrier comes first, the rest follow by index.
        ASSERT_FALSE(available.empty());
        // The first place has to be checked before the sorting below loses it; the order of the
        // other names is not tested.
        EXPECT_EQ(available.front(), m.available.front());
        std::sort(available.begin(), available.end());
        auto expected = m.available;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(available, expected);
    }
}

TEST(RouteTable, KeepsTheLinksNamesAndCounters)
{
    const RouteTable table = recorded("laptop-docked");
    std::vector<QString> links;
    for (const auto& [index, link] : table.links())
        links.push_back(link.name);
    std::sort(links.begin(), links.end());
    // The loopback link is kept in the table, although none of the paths above lists it as
    // available.
    EXPECT_EQ(links, (std::vector<QString>{"enp0s31f6", "lo", "peer0", "peer1", "wlp0s20f3"}));
    for (const auto& [index, link] : table.links()) {
        EXPECT_TRUE(link.counters32.has_value()) << link.name.toStdString();
        EXPECT_EQ(link.loopback(), link.name == u"lo");
    }
    // Two families with two defaults each.
    EXPECT_EQ(table.defaultRoutes().size(), 4u);
}

TEST(RouteTable, TruncatedOrDamagedMessagesEndTheParseQuietly)
{
    const QByteArray links = recording("laptop-wifi-links");
    // Every cut of the recording parses without harm; a cut never reaches the end message.
    for (int cut = 0; cut < links.size() - 20; cut += 7) {
        // A fresh table for each cut, so nothing carries over from the one before. Steps of 7
        // drift against netlink's 4-byte alignment, so the cuts also land inside headers and
        // fields.
        RouteTable table;
        EXPECT_EQ(table.feed(links.left(cut)), RouteTable::Feed::more);
    }
    // A header claiming fewer bytes than a header ends the walk.
    QByteArray damaged = links;
    nlmsghdr header;
    std::memcpy(&header, damaged.constData(), sizeof header);
    // A length below the 16-byte header gives the walk no valid place to go on from, so not even
    // the first link may be stored.
    header.nlmsg_len = 3;
    std::memcpy(damaged.data(), &header, sizeof header);
    RouteTable table;
    EXPECT_EQ(table.feed(damaged), RouteTable::Feed::more);
    EXPECT_TRUE(table.links().empty());

    // An error answer.
    QByteArray error(int(NLMSG_LENGTH(sizeof(nlmsgerr))), '\0');
    nlmsghdr errorHeader{std::uint32_t(error.size()), NLMSG_ERROR, 0, 1, 0};
    std::memcpy(error.data(), &errorHeader, sizeof errorHeader);
    nlmsgerr body{};
    // Netlink errors are negative errno values; a zero here would be an acknowledgement instead.
    body.error = -1;
    std::memcpy(error.data() + NLMSG_HDRLEN, &body, sizeof body);
    // A refusal has to be told apart from a dump that is merely unfinished, which gives
    // Feed::more.
    EXPECT_EQ(RouteTable().feed(error), RouteTable::Feed::failed);
}

TEST(SysfsNet, ClassifiesInterfacesByWhatTheKernelPublishes)
{
    const SysfsNet sysfs(source(QStringLiteral("fixtures/machines")));
    // Hardware number 1 appears with wired, Wi-Fi and other interfaces alike, so the number alone
    // cannot decide the type; what the fixture folder holds for the name must.
    const struct {
        const char* name;
        unsigned hardware;
        InterfaceType type;
    } cases[] = {
        {"enp0s31f6", 1, InterfaceType::wiredEthernet}, {"wlp0s20f3", 1, InterfaceType::wifi}, // DEVTYPE=wlan
        {"wlx00c0ca", 1, InterfaceType::wifi},                                                 // its phy link
        {"wwan0", 519, InterfaceType::cellular}, {"eno1", 1, InterfaceType::wiredEthernet},
        {"eth0", 1, InterfaceType::other},                                           // a container's veth has no device
        {"vpn0", 65534, InterfaceType::other}, {"docker0", 1, InterfaceType::other}, // no device behind it
    };
    for (const auto& c : cases) {
        LinkInfo link;
        link.name = QLatin1String(c.name);
        link.hardware = c.hardware;
        EXPECT_EQ(sysfs.classify(link), c.type) << c.name;
    }
}

TEST(LinuxNetwork, CountersIndexesAndRadioFromTheClassFolder)
{
    const LinuxNetwork network(source(QStringLiteral("fixtures/machines")));
    EXPECT_EQ(network.interfaceIndex(QStringLiteral("wlp0s20f3")), 3u);
    // Index 0 stands for no such interface, since the kernel numbers its interfaces from 1.
    EXPECT_EQ(network.interfaceIndex(QStringLiteral("nosuch0")), 0u);
    // A name with path separators gives the same answer as an unknown one, instead of being
    // followed out of the class folder.
    EXPECT_EQ(network.interfaceIndex(QStringLiteral("../../../etc")), 0u);
    // Counters beyond 32 bits come through whole.
    EXPECT_EQ(network.interfaceStatistics(QStringLiteral("wlp0s20f3")), (LinkCounters{5234123456789, 381234567}));
    EXPECT_FALSE(network.interfaceStatistics(QStringLiteral("nosuch0")).has_value());

    const auto wifi = network.wifiInterface(QStringLiteral("wlp0s20f3"));
    ASSERT_TRUE(wifi.has_value());
    EXPECT_EQ(wifi->rssi, -56);
    EXPECT_EQ(wifi->noise, 0); // -256: the driver has no noise figure
    // An interface that exists but is not wireless gives no value, rather than one with empty
    // figures.
    EXPECT_FALSE(network.wifiInterface(QStringLiteral("enp0s31f6")).has_value());
    const auto fallback = network.defaultWifiInterface();
    ASSERT_TRUE(fallback.has_value());
    EXPECT_EQ(fallback->name, QStringLiteral("wlp0s20f3"));

    // A root without the class tree gives empty answers too, so callers need no separate check for
    // it.
    const LinuxNetwork bare(vesk::test::TestEnvironment::current().home());
    EXPECT_FALSE(bare.defaultWifiInterface().has_value());
    EXPECT_FALSE(bare.interfaceStatistics(QStringLiteral("wlp0s20f3")).has_value());
}

TEST(SysfsNet, WirelessTableLines)
{
    // After two heading lines, the table holds one complete row, one that stops after the link
    // column and one whose level is not a number.
    const QByteArray table = "Inter-| sta-|   Quality        |   Discarded packets               | Missed | WE\n"
                             " face | tus | link level noise |  nwid  crypt   frag  retry   misc | beacon | 22\n"
                             "  wlan0: 0000   70.  -40.  -92.        0      0      0      0      0        0\n"
                             "  wlan1: 0000   70\n"
                             "  wlan2: 0000   60.  x  -92.\n";
    const auto line = SysfsNet::parseWirelessLine(table, QStringLiteral("wlan0"));
    ASSERT_TRUE(line.has_value());
    // The figures carry a trailing dot, as in "-40.", which must not stop them from being read.
    EXPECT_EQ(line->level, -40);
    EXPECT_EQ(line->noise, -92);
    EXPECT_FALSE(SysfsNet::parseWirelessLine(table, QStringLiteral("wlan1")).has_value());
    EXPECT_FALSE(SysfsNet::parseWirelessLine(table, QStringLiteral("wlan2")).has_value());
    EXPECT_FALSE(SysfsNet::parseWirelessLine(table, QStringLiteral("wlan9")).has_value());
}
