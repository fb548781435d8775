#pragma once

#include <QString>

#include <functional>

namespace platform::defaults {
class Defaults;
}

namespace vesk {

// The watcher for finished downloads. Nothing watches the Downloads folder yet: starting only
// records that it started while the setting is on, and `onFinish` is never called. One per
// program, made by its composition root. Main thread only.
class DownloadWatcher final {
public:
    static inline const QString enabledKey = QStringLiteral("vesk-download-notices");

    explicit DownloadWatcher(platform::defaults::Defaults& defaults);

    // Receives the file name of each finished download; set once at start-up.
    std::function<void(const QString&)> onFinish;

    // Starts once, and only while the setting is on (off by default).
    void start();
    bool started() const { return m_started; }

private:
    platform::defaults::Defaults& m_defaults;
    bool m_started = false;
};

} // namespace vesk
