#pragma once

#include "platform/windows/ClientWindows.h"

namespace platform::windows {

// The window manager's _NET_CLIENT_LIST with each window's _NET_WM_PID, and _NET_CLOSE_WINDOW, on
// the X display the program runs on.
class X11ClientWindows final : public ClientWindows {
public:
    std::vector<ClientWindow> clients() const override;
    void close(std::uint32_t window) override;
};

} // namespace platform::windows
