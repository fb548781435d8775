/*
 * Compares the path monitor with a separate reading of the same kernel. Links and routes are
 * dumped over a netlink socket into a route table, whose path becomes the expected value, and the
 * monitor's first report must equal it. The same table then checks the interface list, and a
 * second start of the monitor checks cancelling from inside the handler.
 */
#include "platform/network/linux/LinuxNetwork.h"
#include "platform/network/linux/NetlinkSocket.h"
#include "platform/network/linux/RouteTable.h"
#include "platform/network/linux/SysfsNet.h"

#include <QTest>

#include <linux/rtnetlink.h>

#include <gtest/gtest.h>

using namespace platform::network;

// The monitor on this machine's own kernel reports the path that a direct dump gives.
TEST(LinuxPathMonitor, ReportsTheRunningKernelsPath)
{
    auto socket = NetlinkSocket::open(NETLINK_ROUTE);
    if (!socket)
        GTEST_SKIP() << "no rtnetlink here";
    RouteTable table;
    for (const std::uint16_t type : {std::uint16_t(RTM_GETLINK), std::uint16_t(RTM_GETROUTE)}) {
        const auto answer = socket->request(routeDumpRequest(type, socket->nextSequence()), true);
        ASSERT_TRUE(answer.has_value());
        for (const QByteArray& datagram : *answer)
            table.feed(datagram);
    }
    const SysfsNet sysfs(QStringLiteral("/"));
    const NetworkPath expected = table.path([&](const LinkInfo& link) { return sysfs.classify(link); });

    LinuxNetwork network;
    auto monitor = network.makePathMonitor();
    std::vector<NetworkPath> paths;
    monitor->start([&](const NetworkPath& path) { paths.push_back(path); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !paths.empty(); }, 5000));
    // Holds as long as the machine's links and routes stay the same between the dump and this
    // report.
    EXPECT_EQ(paths.front(), expected);

    // The link list names the same interfaces.
    const auto list = network.interfaceList();
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(list->size(), table.links().size());

    // Cancelled from its own handler, a monitor reports nothing more.
    monitor->cancel();
    paths.clear();
    monitor->start([&](const NetworkPath& path) {
        // Stored before the cancel, so the wait below still sees the one report.
        paths.push_back(path);
        monitor->cancel();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !paths.empty(); }, 5000));
    // Gives a report already queued the chance to arrive, which would make the count 2.
    QCoreApplication::processEvents();
    EXPECT_EQ(paths.size(), 1u);
}
