#pragma once

#include "platform/windows/Windows.h"

#include <memory>

namespace platform::windows {

// Window-manager states set through xcb on Qt's own connection after winId(), so our requests stay
// in order with Qt's: _NET_WM_STATE (above, below, sticky, skip taskbar, skip pager),
// _NET_WM_DESKTOP 0xFFFFFFFF for all desktops, and the dock type in front of Qt's window types
// for status and pop-up windows (window managers neither decorate nor focus docks on their own). A hidden window gets the properties written before
// it is mapped; a shown one gets the window manager asked by client message. Window managers know
// only three layers (below, normal, above), so floating, status and pop-up windows all stand above;
// among this program's windows the status and pop-up ones are raised again, in that order, whenever
// one of them is shown or the focus moves. Outside X11 only the non-activating hint applies. The
// compositor is followed through its selection.
class LinuxWindows final : public Windows {
    Q_OBJECT

public:
    explicit LinuxWindows(QObject* parent = nullptr);
    ~LinuxWindows() override;

    // Also not hidden by the window manager (_NET_WM_STATE_HIDDEN), which minimises without
    // always telling Qt.
    bool isSeen(const QWidget& window) const override;
    // Read through shared memory on Qt's X connection where the server allows it.
    QImage desktopPixels(const QRect& area) override;
    // Shared-memory images on Qt's X connection; none outside X11.
    std::unique_ptr<Presenter> presenter(QWidget& widget) override;
    // Active grabs on Qt's connection with owner events on, so our other windows keep their own
    // clicks and keys; Qt's grabs would send every event to the grabbing window.
    bool grabInput(QWidget& window) override;
    void releaseInput(QWidget& window) override;

protected:
    void apply(QWidget& window, const WindowTraits& traits, const WindowTraits& previous) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restackSoon();
    void restack();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform::windows
