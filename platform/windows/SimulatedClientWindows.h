#pragma once

#include "platform/windows/ClientWindows.h"

#include <map>

namespace platform::windows {

// Windows a test lists by hand; closing one is recorded. The client list is the desktop's stacking
// list unless a test sets the list alone.
class SimulatedClientWindows final : public ClientWindows {
public:
    std::vector<ClientWindow> clients() const override { return m_clients ? *m_clients : m_desktop.stacking; }
    DesktopState desktop() const override
    {
        ++m_reads;
        return m_desktop;
    }
    void close(std::uint32_t window) override { m_closed.push_back(window); }
    void activate(std::uint32_t window) override { m_activated.push_back(window); }
    QImage icon(std::uint32_t window, int) const override
    {
        const auto it = m_icons.find(window);
        return it == m_icons.end() ? QImage() : it->second;
    }

    void setClients(std::vector<ClientWindow> clients) { m_clients = std::move(clients); }
    void setDesktop(DesktopState desktop) { m_desktop = std::move(desktop); }
    const std::vector<std::uint32_t>& closed() const { return m_closed; }
    const std::vector<std::uint32_t>& activated() const { return m_activated; }
    void setIcon(std::uint32_t window, QImage icon) { m_icons[window] = std::move(icon); }
    // How often the desktop was read.
    int reads() const { return m_reads; }

private:
    std::optional<std::vector<ClientWindow>> m_clients;
    DesktopState m_desktop;
    std::vector<std::uint32_t> m_closed;
    std::vector<std::uint32_t> m_activated;
    std::map<std::uint32_t, QImage> m_icons;
    mutable int m_reads = 0;
};

} // namespace platform::windows
