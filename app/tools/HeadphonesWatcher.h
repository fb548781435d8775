#pragma once

#include "app/tools/NotchActivity.h"

#include <QObject>
#include <QString>

namespace platform::defaults {
class Defaults;
}

namespace vesk {

// The watcher for headphones connecting and leaving. Nothing watches Bluetooth yet: starting only
// records that it started while the setting is on, and `noticed` is never emitted. One per program,
// made by its composition root. Main thread only.
class HeadphonesWatcher final : public QObject {
    Q_OBJECT

public:
    static inline const QString enabledKey = QStringLiteral("vesk-headphone-notices");

    explicit HeadphonesWatcher(platform::defaults::Defaults& defaults, QObject* parent = nullptr);

    // Starts once, and only while the setting is on (off by default).
    void start();
    bool started() const { return m_started; }

signals:
    // A notice for each connection and disconnection.
    void noticed(const NotchActivity& notice);

private:
    platform::defaults::Defaults& m_defaults;
    bool m_started = false;
};

} // namespace vesk
