#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace platform {
class Services;
}

namespace platform::windows {

// One top-level window the window manager manages. Properties of the wrong type, format or length
// count as absent.
struct ClientWindow {
    ClientWindow() = default;
    ClientWindow(std::uint32_t window, std::optional<std::int64_t> process) : id(window), pid(process) {}

    std::uint32_t id = 0;
    std::optional<std::int64_t> pid; // the process its program says owns it
    // The window types and states the standard names, without their prefixes ("NORMAL", "DOCK";
    // "FULLSCREEN", "HIDDEN", "SKIP_TASKBAR"); names the reader does not know are left out.
    std::vector<QByteArray> types;
    std::vector<QByteArray> states;
    // Where it stands with its decoration, in the root window's pixels.
    QRect frame;
    // Its desktop; 0xFFFFFFFF stands on all of them.
    std::optional<std::uint32_t> desktop;
    bool mapped = false;
    // 0 (clear) to 0xFFFFFFFF (opaque); absent when the program set none.
    std::optional<std::uint32_t> opacity;
    // What its program says it is: _GTK_APPLICATION_ID, _KDE_NET_WM_DESKTOP_FILE and the two
    // names of WM_CLASS (instance, class). Outside input, unchecked here.
    std::optional<QString> gtkApplicationID;
    std::optional<QString> kdeDesktopFile;
    std::optional<QString> wmInstance;
    std::optional<QString> wmClass;

    bool hasState(const char* state) const;
    bool hasType(const char* type) const;

    bool operator==(const ClientWindow&) const = default;
};

// The desktop as the window manager tells it at one moment.
struct DesktopState {
    std::optional<std::uint32_t> activeWindow;
    std::optional<std::uint32_t> currentDesktop;
    // The managed windows in stacking order, lowest first.
    std::vector<ClientWindow> stacking;

    const ClientWindow* window(std::uint32_t id) const;
    // The active window's entry, if it is managed.
    const ClientWindow* active() const;

    bool operator==(const DesktopState&) const = default;
};

// The desktop's top-level windows of all programs (the window manager's client list), and the
// polite request to close one. Main thread only; empty where no window manager lists them.
class ClientWindows {
public:
    virtual ~ClientWindows() = default;

    virtual std::vector<ClientWindow> clients() const = 0;
    // The active window, the current desktop and every managed window with its type, states,
    // frame and desktop, read at once.
    virtual DesktopState desktop() const = 0;
    // Asks the window manager to close the window, as its close button would.
    virtual void close(std::uint32_t window) = 0;
    // Asks the window manager to activate the window (and its desktop), as a click in a task list
    // would.
    virtual void activate(std::uint32_t window) = 0;
    // The window's own icon (_NET_WM_ICON) of the size closest to `pixels` square; null when it has
    // none that reads.
    virtual QImage icon(std::uint32_t window, int pixels) const = 0;
};

// The backend TALLOWMERE_SIMULATE asks for ("windows"), for the composition root.
std::unique_ptr<ClientWindows> makeClientWindows(const Services& services);

} // namespace platform::windows
