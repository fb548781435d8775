/*
 * Builds a table of links and default routes from netlink datagrams and derives from it which
 * interfaces carry traffic. A caller clears the table, feeds it a links dump and a routes dump
 * until each reports done, then asks for the path; path needs both, as it looks up each route's
 * interfaces among the links. Links can be replaced or removed by later messages, but routes are
 * only added, so a changed routing table needs a clear and a new dump.
 */
#include "platform/network/linux/RouteTable.h"

#include "platform/network/linux/NetlinkAttributes.h"

#include <linux/if.h>
#include <linux/if_arp.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>

#include <algorithm>
#include <cstring>
#include <set>

namespace platform::network {

using netlink::forEachAttribute;
using netlink::scalar;
using netlink::text;

// IFF_UP says the interface is enabled, IFF_RUNNING that it is operational. An enabled port with
// its cable pulled has the first without the second and does not count as up.
bool LinkInfo::up() const
{
    return (flags & IFF_UP) && (flags & IFF_RUNNING);
}

bool LinkInfo::loopback() const
{
    return (flags & IFF_LOOPBACK) || hardware == ARPHRD_LOOPBACK;
}

void RouteTable::clear()
{
    m_links.clear();
    m_routes.clear();
}

// Reads the messages of one datagram in order. The result is more when no end was seen, including
// for an empty or truncated buffer; what was read before a failure stays in the table.
RouteTable::Feed RouteTable::feed(const QByteArray& bytes)
{
    const char* data = bytes.constData();
    const std::size_t length = std::size_t(bytes.size());
    std::size_t offset = 0;
    while (offset + sizeof(nlmsghdr) <= length) {
        nlmsghdr header;
        std::memcpy(&header, data + offset, sizeof header);
        if (header.nlmsg_len < sizeof(nlmsghdr) || offset + header.nlmsg_len > length)
            return Feed::more;
        // Copy each message so its payload is aligned whatever the buffer's alignment.
        std::vector<char> message(data + offset, data + offset + header.nlmsg_len);
        const auto* aligned = reinterpret_cast<const nlmsghdr*>(message.data());
        switch (header.nlmsg_type) {
        case NLMSG_DONE:
            return Feed::done;
        case NLMSG_ERROR: {
            const auto* error = static_cast<const nlmsgerr*>(NLMSG_DATA(aligned));
            if (header.nlmsg_len >= NLMSG_LENGTH(sizeof(nlmsgerr)) && error->error != 0)
                return Feed::failed;
            // An error with code 0 is an acknowledgement, so reading goes on.
            break;
        }
        case RTM_NEWLINK:
        case RTM_DELLINK:
            link(aligned, header.nlmsg_type == RTM_DELLINK);
            break;
        case RTM_NEWROUTE:
            route(aligned);
            break;
        default:
            break;
        }
        offset += NLMSG_ALIGN(header.nlmsg_len);
    }
    return Feed::more;
}

void RouteTable::link(const nlmsghdr* header, bool removed)
{
    if (header->nlmsg_len < NLMSG_LENGTH(sizeof(ifinfomsg)))
        return;
    const auto* info = static_cast<const ifinfomsg*>(NLMSG_DATA(header));
    // A removal needs just the index, so its attributes are not read.
    if (removed) {
        m_links.erase(info->ifi_index);
        return;
    }
    LinkInfo link;
    link.index = info->ifi_index;
    link.flags = info->ifi_flags;
    link.hardware = info->ifi_type;
    const char* attributes = reinterpret_cast<const char*>(info) + NLMSG_ALIGN(sizeof(ifinfomsg));
    const std::size_t length = header->nlmsg_len - NLMSG_LENGTH(sizeof(ifinfomsg));
    forEachAttribute(attributes, length, [&](unsigned type, const char* payload, std::size_t size) {
        if (type == IFLA_IFNAME) {
            link.name = text(payload, size);
        } else if (type == IFLA_STATS) {
            // These counters are 32 bits wide and start again from 0 after 4 GiB.
            if (auto stats = scalar<rtnl_link_stats>(payload, size))
                link.counters32 = LinkCounters{stats->rx_bytes, stats->tx_bytes};
        }
    });
    // A link without a name or a positive index is dropped. Otherwise the new entry replaces the
    // old one whole, so nothing carries over from an earlier message.
    if (link.index > 0 && !link.name.isEmpty())
        m_links[link.index] = link;
}

void RouteTable::route(const nlmsghdr* header)
{
    if (header->nlmsg_len < NLMSG_LENGTH(sizeof(rtmsg)))
        return;
    const auto* message = static_cast<const rtmsg*>(NLMSG_DATA(header));
    // Only unicast ways to everywhere; unreachable and blackhole defaults lead nowhere.
    if (message->rtm_dst_len != 0 || message->rtm_type != RTN_UNICAST)
        return;
    if (message->rtm_family != AF_INET && message->rtm_family != AF_INET6)
        return;
    DefaultRoute route;
    route.family = message->rtm_family;
    // This field has 8 bits. Table ids above 255 come in the RTA_TABLE attribute, which overrides
    // it below.
    route.table = message->rtm_table;
    const char* attributes = reinterpret_cast<const char*>(message) + NLMSG_ALIGN(sizeof(rtmsg));
    const std::size_t length = header->nlmsg_len - NLMSG_LENGTH(sizeof(rtmsg));
    forEachAttribute(attributes, length, [&](unsigned type, const char* payload, std::size_t size) {
        if (type == RTA_TABLE) {
            if (auto table = scalar<std::uint32_t>(payload, size))
                route.table = *table;
        } else if (type == RTA_PRIORITY) {
            if (auto metric = scalar<std::uint32_t>(payload, size))
                route.metric = *metric;
        } else if (type == RTA_OIF) {
            if (auto index = scalar<std::int32_t>(payload, size))
                route.interfaces.push_back(*index);
        } else if (type == RTA_MULTIPATH) {
            // A multipath route lists its next hops one after another, each with its own length
            // that covers nested attributes. The length is checked before the step, so a zero
            // length can't loop forever.
            std::size_t offset = 0;
            while (offset + sizeof(rtnexthop) <= size) {
                rtnexthop hop;
                std::memcpy(&hop, payload + offset, sizeof hop);
                if (hop.rtnh_len < sizeof(rtnexthop) || offset + hop.rtnh_len > size)
                    break;
                route.interfaces.push_back(hop.rtnh_ifindex);
                offset += RTNH_ALIGN(hop.rtnh_len);
            }
        }
    });
    // Checked after the attributes, when the table id is final. A route that names no interface
    // can't be matched to a link.
    if (route.table == RT_TABLE_LOCAL || route.interfaces.empty())
        return;
    m_routes.push_back(std::move(route));
}

NetworkPath RouteTable::path(const std::function<InterfaceType(const LinkInfo&)>& classify) const
{
    // Per family, the lowest-metric default routes over interfaces that are up carry the traffic.
    std::vector<int> used;
    // IPv4 and IPv6 choose separately, so the two may use different interfaces. With IPv4 defaults
    // of metric 100 on a wired link and 600 on Wi-Fi, best is 100; if the wired link goes down,
    // its route is passed over and best becomes 600.
    for (const int family : {AF_INET, AF_INET6}) {
        std::optional<unsigned> best;
        for (const auto& route : m_routes) {
            if (route.family != family)
                continue;
            // One usable hop is enough for a multipath route to compete.
            const bool reachable = std::any_of(route.interfaces.begin(), route.interfaces.end(), [&](int index) {
                const auto it = m_links.find(index);
                return it != m_links.end() && it->second.up() && !it->second.loopback();
            });
            if (reachable && (!best || route.metric < *best))
                best = route.metric;
        }
        if (!best)
            continue;
        // A second pass collects the interfaces of all routes that share the best metric. Each hop
        // is checked again, since a route may mix usable and unusable ones, and an interface
        // already used by IPv4 is not added twice.
        for (const auto& route : m_routes) {
            if (route.family != family || route.metric != *best)
                continue;
            for (const int index : route.interfaces) {
                const auto it = m_links.find(index);
                if (it != m_links.end() && it->second.up() && !it->second.loopback()
                    && std::find(used.begin(), used.end(), index) == used.end())
                    used.push_back(index);
            }
        }
    }

    NetworkPath path;
    path.status = used.empty() ? PathStatus::unsatisfied : PathStatus::satisfied;
    for (const int index : used) {
        // The lookup can't fail, because only indexes found in m_links enter used.
        const LinkInfo& link = m_links.at(index);
        const InterfaceType type = classify(link);
        path.availableInterfaces.push_back({link.name, type});
        // Two used interfaces of the same type add that type once.
        if (!path.usesInterfaceType(type))
            path.usedTypes.push_back(type);
    }
    // Usable interfaces that carry no default traffic are listed after the used ones, so in the
    // example above Wi-Fi is available but its type is not among the used types.
    for (const auto& [index, link] : m_links) {
        if (!link.up() || link.loopback() || std::find(used.begin(), used.end(), index) != used.end())
            continue;
        path.availableInterfaces.push_back({link.name, classify(link)});
    }
    return path;
}

} // namespace platform::network
