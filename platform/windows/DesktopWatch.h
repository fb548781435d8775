#pragma once

#include "platform/windows/ClientWindows.h"

#include <QObject>

#include <memory>

namespace platform {
class Services;
}

namespace platform::windows {

// The workspace's notifications, told from what the window manager publishes: an application was
// activated (the active window's program changed), launched (a program shows its first window) or
// terminated (its last window went), the current desktop changed, and the presentation changed (the
// active window, the stacking order or a managed window's states). Every reading goes through the
// one `ClientWindows` reader, which must outlive the watch. Main thread only; where no window
// manager publishes anything, nothing is ever announced.
class DesktopWatch : public QObject {
    Q_OBJECT

public:
    ~DesktopWatch() override;

    ClientWindows& windows() const { return m_windows; }
    // The desktop as last read.
    const DesktopState& state() const { return m_state; }

    // Reads the desktop again and announces what differs from the last reading. Backends call it
    // when the window manager changed something; the simulated one when a test says so.
    void reread();

signals:
    void applicationActivated();
    void applicationLaunched();
    void applicationTerminated();
    void desktopChanged();
    void presentationChanged();

protected:
    explicit DesktopWatch(ClientWindows& windows, QObject* parent = nullptr);

private:
    ClientWindows& m_windows;
    DesktopState m_state;
};

// A watch whose changes a test announces by setting the simulated windows and calling `reread`.
class SimulatedDesktopWatch final : public DesktopWatch {
    Q_OBJECT

public:
    explicit SimulatedDesktopWatch(ClientWindows& windows, QObject* parent = nullptr) : DesktopWatch(windows, parent) {}
};

// The backend TALLOWMERE_SIMULATE asks for ("windows"), for the composition root.
std::unique_ptr<DesktopWatch> makeDesktopWatch(const Services& services, ClientWindows& windows);

} // namespace platform::windows
