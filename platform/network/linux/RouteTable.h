#pragma once

#include "platform/network/Network.h"

#include <QByteArray>

#include <linux/netlink.h>

#include <functional>
#include <map>
#include <vector>

namespace platform::network {

// One interface as a link message describes it.
struct LinkInfo {
    int index = 0;
    QString name;
    unsigned flags = 0;    // IFF_* of the link
    unsigned hardware = 0; // ARPHRD_* type
    std::optional<LinkCounters> counters32;
    bool up() const;
    bool loopback() const;
};

// One default route (a way out) as a route message describes it.
struct DefaultRoute {
    int family = 0;
    unsigned table = 0;
    unsigned metric = 0;
    std::vector<int> interfaces; // the out interface, or every next hop's
};

// The links and default routes of the kernel's routing tables, built from rtnetlink dumps and
// turned into a network path. Malformed or truncated messages end the parse of their buffer.
class RouteTable {
public:
    enum class Feed { more, done, failed };

    // Feeds the bytes of one receive; `done` once the dump's end message came, `failed` when the
    // kernel answered with an error.
    Feed feed(const QByteArray& bytes);

    const std::map<int, LinkInfo>& links() const { return m_links; }
    const std::vector<DefaultRoute>& defaultRoutes() const { return m_routes; }
    void clear();

    // The path over the current links and routes, each interface classified by `classify`.
    NetworkPath path(const std::function<InterfaceType(const LinkInfo&)>& classify) const;

private:
    void link(const nlmsghdr* header, bool removed);
    void route(const nlmsghdr* header);

    std::map<int, LinkInfo> m_links;
    std::vector<DefaultRoute> m_routes;
};

} // namespace platform::network
