/*
 * Answers queries about the system's links and radios by building a reader or socket for each
 * call; the class itself keeps nothing but the root. Interface facts are read under that root, the
 * link list comes from a netlink dump, and radio figures combine the wireless table with nl80211.
 * Both Wi-Fi queries end in radioState, once the name is known to be wireless.
 */
#include "platform/network/linux/LinuxNetwork.h"

#include "platform/network/linux/LinuxPathMonitor.h"
#include "platform/network/linux/NetlinkSocket.h"
#include "platform/network/linux/Nl80211.h"
#include "platform/network/linux/RouteTable.h"
#include "platform/network/linux/SysfsNet.h"

#include <linux/rtnetlink.h>

namespace platform::network {

LinuxNetwork::LinuxNetwork(QString root) : m_root(std::move(root)) {}

std::unique_ptr<PathMonitor> LinuxNetwork::makePathMonitor()
{
    return std::make_unique<LinuxPathMonitor>(m_root);
}

unsigned LinuxNetwork::interfaceIndex(const QString& name) const
{
    return SysfsNet(m_root).index(name);
}

std::optional<LinkCounters> LinuxNetwork::interfaceStatistics(const QString& name) const
{
    return SysfsNet(m_root).statistics(name);
}

std::optional<std::vector<LinkEntry>> LinuxNetwork::interfaceList() const
{
    auto socket = NetlinkSocket::open(NETLINK_ROUTE);
    if (!socket)
        return std::nullopt;
    // The socket blocks, so this call waits for the whole dump. A failed or unfinished dump gives
    // no list at all rather than a partial one.
    const auto answer = socket->request(routeDumpRequest(RTM_GETLINK, socket->nextSequence()), true);
    if (!answer)
        return std::nullopt;
    RouteTable table;
    for (const QByteArray& datagram : *answer)
        table.feed(datagram);
    std::vector<LinkEntry> entries;
    for (const auto& [index, link] : table.links())
        entries.push_back({link.name, link.counters32});
    return entries;
}

std::optional<WiFiInterfaceState> LinuxNetwork::radioState(const QString& name) const
{
    SysfsNet sysfs(m_root);
    WiFiInterfaceState state;
    state.name = name;
    if (auto line = sysfs.wirelessLine(name)) {
        state.rssi = line->level;
        state.noise = line->noise;
    }
    // The nl80211 figures come second because they replace those of the wireless table, each one
    // just when present: with a level of -60 in the table and a signal of -58 here, rssi ends at
    // -58.
    if (m_root == u"/") {
        if (auto radio = nl80211::query(sysfs.index(name))) {
            if (radio->signal)
                state.rssi = *radio->signal;
            if (radio->noise)
                state.noise = *radio->noise;
            // With no bitrate reported, the rate is set to 0.
            state.transmitRate = radio->bitrate.value_or(0);
            if (radio->frequency)
                state.channel = nl80211::channel(*radio->frequency);
        }
    }
    return state;
}

std::optional<WiFiInterfaceState> LinuxNetwork::wifiInterface(const QString& name) const
{
    if (!SysfsNet(m_root).isWireless(name))
        return std::nullopt;
    return radioState(name);
}

std::optional<WiFiInterfaceState> LinuxNetwork::defaultWifiInterface() const
{
    const auto names = SysfsNet(m_root).wirelessInterfaces();
    if (names.empty())
        return std::nullopt;
    return radioState(names.front());
}

} // namespace platform::network
