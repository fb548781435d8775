#pragma once

#include "platform/clock/Clock.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <set>
#include <stop_token>

class QFileSystemWatcher;

namespace platform::defaults {
class Defaults;
}
namespace platform::executor {
class Executor;
}

namespace vesk {

// Watches the user's downloads folder while its setting is on and tells the name of each download
// that finished. A burst of folder changes leads to one look, a second after the last; the folder
// is listed off the main thread. One per program, made by its composition root. Main thread only.
class DownloadWatcher final : public QObject {
    Q_OBJECT

public:
    static inline const QString enabledKey = QStringLiteral("vesk-download-notices");
    static constexpr double settleDelay = 1.0;

    DownloadWatcher(platform::defaults::Defaults& defaults, platform::clock::Clock& clock,
        platform::executor::Executor& executor, QObject* parent = nullptr);
    ~DownloadWatcher() override;

    bool enabled() const { return m_enabled; }
    // Stores the setting, then starts watching or stops and drops a pending look.
    void setEnabled(bool on);
    // Starts watching while the setting is on.
    void start();
    // The folder is being watched.
    bool watching() const { return m_source != nullptr; }

    // The downloads folder the desktop names; none when it names none.
    static std::optional<QString> folder();

signals:
    void enabledChanged();
    // One finished download's file name, or "N downloads" when several finished at once.
    void finished(const QString& text);

private:
    void begin();
    void stop();
    void changed();
    void look();
    void cancelLook();

    platform::defaults::Defaults& m_defaults;
    platform::clock::Clock& m_clock;
    platform::executor::Executor& m_executor;
    bool m_enabled = false;
    std::unique_ptr<QFileSystemWatcher> m_source;
    std::set<QString> m_known;
    platform::clock::Handle m_check;
    std::stop_source m_listing{std::nostopstate};
};

} // namespace vesk
