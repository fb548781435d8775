#pragma once

#include "platform/network/Network.h"

#include <map>

namespace platform::network {

// A scripted network: tests set interfaces, counters and Wi-Fi, and post paths to every running
// monitor when they choose.
class SimulatedNetwork final : public Network {
public:
    SimulatedNetwork();
    ~SimulatedNetwork() override;

    std::unique_ptr<PathMonitor> makePathMonitor() override;
    unsigned interfaceIndex(const QString& name) const override;
    std::optional<LinkCounters> interfaceStatistics(const QString& name) const override;
    std::optional<std::vector<LinkEntry>> interfaceList() const override { return m_list; }
    std::optional<WiFiInterfaceState> wifiInterface(const QString& name) const override;
    std::optional<WiFiInterfaceState> defaultWifiInterface() const override;

    // An interface with an index and, optionally, 64-bit counters.
    void setInterface(const QString& name, unsigned index, std::optional<LinkCounters> statistics);
    void setInterfaceList(std::optional<std::vector<LinkEntry>> list) { m_list = std::move(list); }
    void setWifiInterfaces(std::vector<WiFiInterfaceState> interfaces) { m_wifi = std::move(interfaces); }

    // Posts a path to every started monitor, as a change would.
    void postPath(const NetworkPath& path);
    std::size_t runningMonitors() const;
    std::size_t monitorsMade() const { return m_made; }

private:
    class Monitor;
    struct Monitors;

    struct Interface {
        unsigned index = 0;
        std::optional<LinkCounters> statistics;
    };
    std::map<QString, Interface> m_interfaces;
    std::optional<std::vector<LinkEntry>> m_list = std::vector<LinkEntry>{};
    std::vector<WiFiInterfaceState> m_wifi;
    std::shared_ptr<Monitors> m_monitors;
    std::size_t m_made = 0;
};

} // namespace platform::network
