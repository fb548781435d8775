#pragma once

#include "app/tools/NotchActivity.h"

#include <QString>

#include <functional>

namespace platform::defaults {
class Defaults;
}

namespace vesk {

// The watcher for headphones connecting and leaving. Nothing watches Bluetooth yet: starting only
// records that it started while the setting is on, and `onNotice` is never called. One per program,
// made by its composition root. Main thread only.
class HeadphonesWatcher final {
public:
    static inline const QString enabledKey = QStringLiteral("vesk-headphone-notices");

    explicit HeadphonesWatcher(platform::defaults::Defaults& defaults);

    // Receives a notice for each connection and disconnection; set once at start-up.
    std::function<void(const NotchActivity&)> onNotice;

    // Starts once, and only while the setting is on (off by default).
    void start();
    bool started() const { return m_started; }

private:
    platform::defaults::Defaults& m_defaults;
    bool m_started = false;
};

} // namespace vesk
