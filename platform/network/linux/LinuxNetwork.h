#pragma once

#include "platform/network/Network.h"

namespace platform::network {

// The network over rtnetlink (paths and the link list), <root>/sys/class/net (interface kinds,
// indexes, counters, which interfaces are Wi-Fi), <root>/proc/net/wireless and nl80211 (the radio).
// Netlink speaks for the running kernel only, so with a fixture root the radio figures come from
// the fixture's wireless table alone.
class LinuxNetwork final : public Network {
public:
    explicit LinuxNetwork(QString root = QStringLiteral("/"));

    std::unique_ptr<PathMonitor> makePathMonitor() override;
    unsigned interfaceIndex(const QString& name) const override;
    std::optional<LinkCounters> interfaceStatistics(const QString& name) const override;
    std::optional<std::vector<LinkEntry>> interfaceList() const override;
    std::optional<WiFiInterfaceState> wifiInterface(const QString& name) const override;
    std::optional<WiFiInterfaceState> defaultWifiInterface() const override;

private:
    std::optional<WiFiInterfaceState> radioState(const QString& name) const;
    QString m_root;
};

} // namespace platform::network
