#pragma once

#include <QObject>

#include <memory>

namespace platform {
class Services;
}
namespace platform::audio {
struct AudioBackend;
}
namespace platform::players {
class Players;
}

namespace vesk {

class DesktopMusicController;
class VeskModel;

// The helper's application delegate: the desktop player's controller on the shared model, and the
// platform areas they need, with the program's fonts for its standard widgets. No tray, socket,
// notch, dashboard, updater, links or login logic.
class LiveMusicLifecycle final : public QObject {
public:
    explicit LiveMusicLifecycle(const platform::Services& services);
    ~LiveMusicLifecycle() override;

    DesktopMusicController& player() const;
    // The model and the platform parts it runs on, as the program composed them.
    VeskModel& model() const;
    const platform::audio::AudioBackend& audio() const;
    platform::players::Players& players() const;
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
