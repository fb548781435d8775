#pragma once

#include "platform/updates/UpdaterHost.h"
#include "platform/updates/UserDriver.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace platform::bundle {
class Bundle;
}
namespace platform::clock {
class Clock;
}
namespace platform::defaults {
class Defaults;
}
namespace platform::executor {
class Executor;
}
namespace platform::updates {
class StandardUpdaterController;
}

namespace vesk {

// The main program's one contact with the updater. It mirrors the updater's two switches, offers a
// check on request, and turns an update that a scheduled check finds in the background into a notch
// notice and the "Update to X…" title instead of a window, offered once per version when the
// dashboard next appears. Main thread only; the composition root makes the one instance.
class AppUpdater final : public QObject, public platform::updates::UserDriverDelegate {
    Q_OBJECT

public:
    AppUpdater(platform::defaults::Defaults& defaults, platform::clock::Clock& clock,
        platform::executor::Executor& executor, const platform::bundle::Bundle& bundle,
        platform::updates::UpdaterHost host = platform::updates::UpdaterHost::standard(), QObject* parent = nullptr);
    ~AppUpdater() override;

    // The display version of an update a background check found and left to the program.
    const std::optional<QString>& available() const { return m_available; }
    bool checksDaily() const { return m_checksDaily; }
    bool installsAutomatically() const { return m_installsAutomatically; }
    // Whether this build has a feed to check; without one neither switch does anything.
    bool hasFeed() const;

    // The bundle's short version, empty when it has none.
    const QString& version() const { return m_version; }
    // "Check for Updates…", or "Update to <available>…"; it changes with `availableChanged()`.
    QString menuTitle() const;

    // Called with the version when a background check finds one; set once at start-up.
    void setOnFound(std::function<void(const QString&)> onFound);

    void start();
    void check();
    void offerPending();
    void setChecksDaily(bool on);
    void setInstallsAutomatically(bool on);

    // The updater, made on first use and never again, not started until `start()`.
    platform::updates::StandardUpdaterController& controller();

    bool supportsGentleScheduledUpdateReminders() const override;
    bool shouldHandleShowingScheduledUpdate(const platform::updates::UpdateItem& item, bool immediateFocus) override;
    void willHandleShowingUpdate(
        bool handleShowing, const platform::updates::UpdateItem& item, platform::updates::UpdateStage stage) override;
    void willFinishUpdateSession() override;

signals:
    void availableChanged();
    void checksDailyChanged();
    void installsAutomaticallyChanged();

private:
    void refresh();
    void setAvailable(std::optional<QString> version);

    std::optional<QString> m_available;
    bool m_checksDaily = false;
    bool m_installsAutomatically = false;
    std::function<void(const QString&)> m_onFound = [](const QString&) {};
    bool m_started = false;
    std::optional<QString> m_offered;

    platform::defaults::Defaults& m_defaults;
    platform::clock::Clock& m_clock;
    platform::executor::Executor& m_executor;
    const platform::bundle::Bundle& m_bundle;
    platform::updates::UpdaterHost m_host;
    QString m_version;
    std::unique_ptr<platform::updates::StandardUpdaterController> m_controller;
};

} // namespace vesk
