#pragma once

#include <QAbstractNativeEventFilter>

#include <xcb/xcb.h>

#include <functional>

namespace platform::windows {

// Follows whether a compositing manager runs on the display's screen: one does while the
// _NET_WM_CM_S<screen> selection has an owner (the window-manager standards' rule). Changes of the
// owner arrive as XFixes selection events on Qt's connection; without XFixes the state is read once.
class CompositorSelection final : public QAbstractNativeEventFilter {
public:
    CompositorSelection(xcb_connection_t* connection, std::function<void(bool)> changed);
    ~CompositorSelection() override;

    bool running() const { return m_running; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    xcb_connection_t* m_connection;
    std::function<void(bool)> m_changed;
    xcb_atom_t m_selection = 0;
    xcb_window_t m_listener = 0;
    std::uint8_t m_firstEvent = 0;
    bool m_running = false;
};

} // namespace platform::windows
