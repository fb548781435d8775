#pragma once

#include <QObject>

#include <functional>
#include <initializer_list>

class QSocketNotifier;

namespace platform {

// Delivers the given Unix signals on the main thread through a self-pipe, so a handler may quit the
// event loop cleanly.
class UnixSignals final : public QObject {
    Q_OBJECT

public:
    UnixSignals(std::initializer_list<int> numbers, std::function<void(int)> handler, QObject* parent = nullptr);
    ~UnixSignals() override;

    // Whether a signal has been handled. One read while the start-up still processed events ran
    // before any event loop could end, so QCoreApplication::quit() had nothing to stop.
    bool received() const { return m_received; }

private:
    void readPending();

    std::function<void(int)> m_handler;
    QSocketNotifier* m_notifier = nullptr;
    bool m_received = false;
};

// Picks the X11 platform plug-in when none is chosen and an X display exists (Wayland desktops serve it
// through XWayland). Call before the application object is made.
void preferX11();

} // namespace platform
