#pragma once

#include <QObject>
#include <QString>

namespace platform::defaults {
class Defaults;
}

namespace vesk {

// The watcher for finished downloads. Nothing watches the Downloads folder yet: starting only
// records that it started while the setting is on, and `finished` is never emitted. One per
// program, made by its composition root. Main thread only.
class DownloadWatcher final : public QObject {
    Q_OBJECT

public:
    static inline const QString enabledKey = QStringLiteral("vesk-download-notices");

    explicit DownloadWatcher(platform::defaults::Defaults& defaults, QObject* parent = nullptr);

    // Starts once, and only while the setting is on (off by default).
    void start();
    bool started() const { return m_started; }

signals:
    // The file name of a finished download.
    void finished(const QString& name);

private:
    platform::defaults::Defaults& m_defaults;
    bool m_started = false;
};

} // namespace vesk
