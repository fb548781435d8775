#pragma once

#include <QObject>

#include <memory>

namespace platform {
class Services;
}

namespace vesk {

class DesktopMusicController;

// The helper's application delegate: the desktop player's controller on the shared model, and the
// platform areas they need. No tray, socket, notch, dashboard, updater, links or login logic.
class LiveMusicLifecycle final : public QObject {
public:
    explicit LiveMusicLifecycle(const platform::Services& services);
    ~LiveMusicLifecycle() override;

    DesktopMusicController& player() const;
    // Once the event loop runs: follows the store, and listens to the sound output while on.
    void applicationDidFinishLaunching();

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

// The helper's entry: makes the delegate, starts it once the loop runs, and runs the loop.
struct LiveMusicApp {
    static int main();
};

} // namespace vesk
