#pragma once

#include "platform/windows/ClientWindows.h"

namespace platform::windows {

// Windows a test lists by hand; closing one is recorded.
class SimulatedClientWindows final : public ClientWindows {
public:
    std::vector<ClientWindow> clients() const override { return m_clients; }
    void close(std::uint32_t window) override { m_closed.push_back(window); }

    void setClients(std::vector<ClientWindow> clients) { m_clients = std::move(clients); }
    const std::vector<std::uint32_t>& closed() const { return m_closed; }

private:
    std::vector<ClientWindow> m_clients;
    std::vector<std::uint32_t> m_closed;
};

} // namespace platform::windows
