/*
 * Answers network queries from values set beforehand and hands each posted path to the started
 * monitors. Network and monitors share one registry of callbacks keyed by id: starting a monitor
 * adds an entry, cancelling removes it, and posting calls what is there. Monitors hold the
 * registry weakly, so they may outlive the network.
 */
#include "platform/network/SimulatedNetwork.h"

namespace platform::network {

struct SimulatedNetwork::Monitors {
    std::uint64_t next = 0;
    std::map<std::uint64_t, std::function<void(const NetworkPath&)>> running;
};

class SimulatedNetwork::Monitor final : public PathMonitor {
public:
    explicit Monitor(std::weak_ptr<Monitors> monitors) : m_monitors(std::move(monitors)) {}
    ~Monitor() override { cancel(); }

    void start(std::function<void(const NetworkPath&)> update) override
    {
        if (auto monitors = m_monitors.lock()) {
            // A second start drops the earlier registration first, so a monitor holds at most one
            // entry. Ids are not reused: a lone monitor started as 0 restarts as 1.
            cancel();
            m_id = monitors->next++;
            monitors->running.emplace(*m_id, std::move(update));
        }
    }

    void cancel() override
    {
        // Once the network is gone the lock yields null and just the id is reset.
        if (auto monitors = m_monitors.lock(); monitors && m_id)
            monitors->running.erase(*m_id);
        m_id.reset();
    }

private:
    std::weak_ptr<Monitors> m_monitors;
    std::optional<std::uint64_t> m_id;
};

SimulatedNetwork::SimulatedNetwork() : m_monitors(std::make_shared<Monitors>()) {}

SimulatedNetwork::~SimulatedNetwork() = default;

std::unique_ptr<PathMonitor> SimulatedNetwork::makePathMonitor()
{
    ++m_made;
    return std::make_unique<Monitor>(m_monitors);
}

unsigned SimulatedNetwork::interfaceIndex(const QString& name) const
{
    const auto it = m_interfaces.find(name);
    return it == m_interfaces.end() ? 0 : it->second.index;
}

std::optional<LinkCounters> SimulatedNetwork::interfaceStatistics(const QString& name) const
{
    const auto it = m_interfaces.find(name);
    return it == m_interfaces.end() ? std::nullopt : it->second.statistics;
}

std::optional<WiFiInterfaceState> SimulatedNetwork::wifiInterface(const QString& name) const
{
    for (const auto& wifi : m_wifi)
        if (wifi.name == name)
            return wifi;
    return std::nullopt;
}

std::optional<WiFiInterfaceState> SimulatedNetwork::defaultWifiInterface() const
{
    if (m_wifi.empty())
        return std::nullopt;
    return m_wifi.front();
}

void SimulatedNetwork::setInterface(const QString& name, unsigned index, std::optional<LinkCounters> statistics)
{
    m_interfaces[name] = Interface{index, statistics};
}

void SimulatedNetwork::postPath(const NetworkPath& path)
{
    // Iterate over a copy, since a callback may start or cancel monitors and so change the live
    // map. The id check skips a monitor cancelled earlier in this round; one started during the
    // round waits for the next post.
    const auto running = m_monitors->running;
    for (const auto& [id, update] : running)
        if (m_monitors->running.count(id))
            update(path);
}

std::size_t SimulatedNetwork::runningMonitors() const
{
    return m_monitors->running.size();
}

} // namespace platform::network
