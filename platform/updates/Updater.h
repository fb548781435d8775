#pragma once

#include "platform/clock/Clock.h"
#include "platform/updates/InstallLocation.h"
#include "platform/updates/UpdateItem.h"
#include "platform/updates/UpdaterHost.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>
#include <stop_token>

class QNetworkAccessManager;

namespace platform::bundle {
class Bundle;
}
namespace platform::defaults {
class Defaults;
}
namespace platform::executor {
class Executor;
}

namespace platform::updates {

class Fetcher;
class UserDriver;

// Checks the signed feed daily and on request, downloads and unpacks an update off the main thread
// after its signature is checked, and makes it current when the program quits. One session at a
// time runs from a check to the user's answer; the user interface hears of it through `UserDriver`.
class Updater final : public QObject {
    Q_OBJECT

public:
    static constexpr double checkInterval = 24 * 60 * 60;
    static constexpr double firstCheckDelay = 60; // keeps the first check out of the program's start
    static constexpr qint64 feedLimit = 64 * 1024;

    // Keys in the program's settings. The feed address is a setting so a publisher or a test can move it.
    static constexpr const char* feedKey = "update-feed";
    static constexpr const char* checksKey = "update-checks-automatically";
    static constexpr const char* downloadsKey = "update-downloads-automatically";
    static constexpr const char* lastCheckKey = "update-last-check";

    Updater(UpdaterHost host, defaults::Defaults& defaults, clock::Clock& clock, executor::Executor& executor,
        const bundle::Bundle& bundle, QNetworkAccessManager& network, UserDriver& driver, QObject* parent = nullptr);
    ~Updater() override;

    // Begins the daily schedule and the install on quit. Later calls do nothing.
    void start();
    bool started() const { return m_started; }

    // Daily checks are on unless switched off; background downloads are off unless switched on.
    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool on);
    bool automaticallyDownloadsUpdates() const;
    void setAutomaticallyDownloadsUpdates(bool on);

    // A check the user asked for: every outcome is shown. While a session is open it shows that
    // session's update again.
    void checkForUpdates();
    bool sessionInProgress() const { return m_phase != Phase::idle; }

    QUrl feedURL() const;
    // The feed address the settings hold, else the build's own; empty when the build has none.
    static QUrl feedURL(const defaults::Defaults& defaults, const UpdaterHost& host);
    InstallLocation location() const { return m_location; }
    // The version unpacked and waiting for the program to quit, if any.
    std::optional<QString> readyVersion() const { return m_readyVersion; }

    // Makes the ready version current; the program's quit runs it.
    void installOnQuit();

private:
    enum class Phase { idle, checking, offered, downloading, unpacking, showing };

    void scheduleNext(double delay);
    void scheduleFromLastCheck();
    void scheduledCheck();
    void begin(bool userInitiated);
    void feedArrived(const QString& error, const QByteArray& document);
    void offer(UpdateStage stage);
    void chosen(UpdateChoice choice);
    void download();
    void unpacked(const QString& error);
    void fail(const QString& message);
    void end();

    UpdaterHost m_host;
    defaults::Defaults& m_defaults;
    clock::Clock& m_clock;
    executor::Executor& m_executor;
    const bundle::Bundle& m_bundle;
    UserDriver& m_driver;
    Fetcher* m_fetcher;
    InstallLocation m_location;

    bool m_started = false;
    Phase m_phase = Phase::idle;
    bool m_userInitiated = false;
    std::optional<UpdateItem> m_item;
    UpdateStage m_stage = UpdateStage::available;
    std::optional<QString> m_readyVersion;
    clock::Handle m_timer;
    std::stop_source m_work;
    quint64 m_session = 0; // answers from an ended session are ignored
};

} // namespace platform::updates
