#pragma once

#include "platform/windows/DesktopWatch.h"

#include <memory>

namespace platform::windows {

// Hears PropertyNotify on the root (_NET_ACTIVE_WINDOW, _NET_CLIENT_LIST, _NET_CLIENT_LIST_STACKING,
// _NET_CURRENT_DESKTOP) and on every managed window (_NET_WM_STATE) over a connection of its own, so
// its event mask does not disturb Qt's; a burst of notices gives one reading.
class X11DesktopWatch final : public DesktopWatch {
    Q_OBJECT

public:
    explicit X11DesktopWatch(ClientWindows& windows, QObject* parent = nullptr);
    ~X11DesktopWatch() override;

    // Whether an X display was reached.
    bool listening() const;

private:
    void readEvents();
    void watchClients();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform::windows
