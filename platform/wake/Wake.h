#pragma once

#include <QObject>

#include <memory>

namespace platform {
class Services;
}

namespace platform::wake {

// Tells when the machine woke from sleep, when the screens went dark and lit again (the machine's
// sleep or the screen saver), and when the user's session stopped and started being the active one
// (another user's session took the seat, or the seat came back). Main thread only.
class Wake : public QObject {
    Q_OBJECT

public:
    ~Wake() override;

signals:
    void didWake();
    void screensDidSleep();
    void screensDidWake();
    void sessionDidResignActive();
    void sessionDidBecomeActive();

protected:
    explicit Wake(QObject* parent = nullptr);
};

// Wakes, screens and session that tests announce by hand.
class SimulatedWake final : public Wake {
    Q_OBJECT

public:
    explicit SimulatedWake(QObject* parent = nullptr) : Wake(parent) {}

    void wake() { emit didWake(); }
    void sleepScreens() { emit screensDidSleep(); }
    void wakeScreens() { emit screensDidWake(); }
    void resignSession() { emit sessionDidResignActive(); }
    void activateSession() { emit sessionDidBecomeActive(); }
};

// The backend TALLOWMERE_SIMULATE asks for ("wake"), for the composition root.
std::unique_ptr<Wake> makeWake(const Services& services);

} // namespace platform::wake
