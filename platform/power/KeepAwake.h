#pragma once

#include <QString>

#include <memory>

namespace platform {
class Services;
}

namespace platform::power {

// Keeps the display, and with it the computer, from sleeping while the user is idle. Main thread
// only. What it holds is released when toggled off and when the process ends.
class KeepAwake {
public:
    // Who asks and why, as the desktop's lists of inhibitors show it.
    static inline const QString who = QStringLiteral("Tallowmere");
    static inline const QString why = QStringLiteral("Tallowmere: keep awake");

    virtual ~KeepAwake() = default;

    // Whether anything keeps the computer awake now.
    virtual bool active() const = 0;
    // Releases what is held, or asks the desktop to keep the computer awake; when nothing agrees,
    // `active` stays false and the next toggle asks again.
    virtual void toggle() = 0;
};

// The backend TALLOWMERE_SIMULATE asks for ("power"), for the composition root.
std::unique_ptr<KeepAwake> makeKeepAwake(const platform::Services& services);

} // namespace platform::power
