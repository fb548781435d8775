#pragma once

#include "platform/windows/ClientWindows.h"

#include <memory>

namespace platform::windows {

// The window manager's lists (_NET_CLIENT_LIST, _NET_CLIENT_LIST_STACKING, _NET_ACTIVE_WINDOW,
// _NET_CURRENT_DESKTOP) with each window's properties, and _NET_CLOSE_WINDOW, on the X display the
// program runs on. The desktop is read in one round of pipelined requests per window property.
class X11ClientWindows final : public ClientWindows {
public:
    X11ClientWindows();
    ~X11ClientWindows() override;

    std::vector<ClientWindow> clients() const override;
    DesktopState desktop() const override;
    void close(std::uint32_t window) override;
    // Sends _NET_ACTIVE_WINDOW as a task list does on a user's click.
    void activate(std::uint32_t window) override;
    QImage icon(std::uint32_t window, int pixels) const override;

private:
    struct Atoms;
    mutable std::unique_ptr<Atoms> m_atoms;
};

} // namespace platform::windows
