#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace platform {
class Services;
}

namespace platform::windows {

// One top-level window the window manager manages.
struct ClientWindow {
    std::uint32_t id = 0;
    std::optional<std::int64_t> pid; // the process its program says owns it
    bool operator==(const ClientWindow&) const = default;
};

// The desktop's top-level windows of all programs (the window manager's client list), and the
// polite request to close one. Main thread only; empty where no window manager lists them.
class ClientWindows {
public:
    virtual ~ClientWindows() = default;

    virtual std::vector<ClientWindow> clients() const = 0;
    // Asks the window manager to close the window, as its close button would.
    virtual void close(std::uint32_t window) = 0;
};

// The backend TALLOWMERE_SIMULATE asks for ("windows"), for the composition root.
std::unique_ptr<ClientWindows> makeClientWindows(const Services& services);

} // namespace platform::windows
