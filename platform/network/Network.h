#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {
class Services;
}

namespace platform::network {

enum class InterfaceType { wifi, wiredEthernet, cellular, loopback, other };

struct NetworkInterface {
    QString name;
    InterfaceType type = InterfaceType::other;
    bool operator==(const NetworkInterface&) const = default;
};

enum class PathStatus { satisfied, unsatisfied, requiresConnection, invalid };

// What the system can reach right now: whether there is a way out, the interfaces it may use
// (the ones carrying it first) and the kinds of interface the way out goes through.
struct NetworkPath {
    PathStatus status = PathStatus::invalid;
    std::vector<NetworkInterface> availableInterfaces;
    std::vector<InterfaceType> usedTypes;

    bool usesInterfaceType(InterfaceType type) const;
    bool operator==(const NetworkPath&) const = default;
};

// Reports the current path once started and again at every change, on the main thread, until
// cancelled or destroyed.
class PathMonitor {
public:
    virtual ~PathMonitor() = default;
    virtual void start(std::function<void(const NetworkPath&)> update) = 0;
    virtual void cancel() = 0;
};

// Cumulative byte counters of one interface.
struct LinkCounters {
    std::uint64_t received = 0;
    std::uint64_t sent = 0;
    bool operator==(const LinkCounters&) const = default;
};

// One interface of the link list, with the kernel's 32-bit byte counters when it gives them.
struct LinkEntry {
    QString name;
    std::optional<LinkCounters> counters32;
};

// A Wi-Fi interface as the radio reports it: signal and noise in dBm and the transmit rate in
// Mbit/s are 0 when unknown; the channel is absent when there is none.
struct WiFiInterfaceState {
    QString name;
    int rssi = 0;
    int noise = 0;
    double transmitRate = 0;
    std::optional<int> channel;
};

// Network paths, interfaces, their counters and Wi-Fi. Synchronous calls are safe on any thread.
class Network {
public:
    virtual ~Network() = default;

    virtual std::unique_ptr<PathMonitor> makePathMonitor() = 0;
    // The interface's index, 0 when no interface has the name.
    virtual unsigned interfaceIndex(const QString& name) const = 0;
    // The interface's 64-bit counters; absent when they cannot be read.
    virtual std::optional<LinkCounters> interfaceStatistics(const QString& name) const = 0;
    // Every interface; absent when the list cannot be had.
    virtual std::optional<std::vector<LinkEntry>> interfaceList() const = 0;
    // The Wi-Fi interface of that name; absent when there is no such Wi-Fi interface.
    virtual std::optional<WiFiInterfaceState> wifiInterface(const QString& name) const = 0;
    // The first Wi-Fi interface; absent when the machine has none.
    virtual std::optional<WiFiInterfaceState> defaultWifiInterface() const = 0;
};

// The network backend the services select: simulated when TALLOWMERE_SIMULATE names "network".
std::unique_ptr<Network> makeNetwork(const platform::Services& services);

} // namespace platform::network
