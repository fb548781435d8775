/*
 * Wraps the platform's updater for the rest of the program and remembers which version is waiting.
 * The controller is created on first use, but checks and changes to settings take effect only
 * after start(). When a scheduled check finds an update that the updater won't show itself, its
 * version is kept, changes the menu title and is passed to the found callback until the session
 * ends.
 */
#include "app/shell/AppUpdater.h"

#include "platform/bundle/Bundle.h"
#include "platform/updates/StandardUpdaterController.h"
#include "platform/updates/Updater.h"
#include "shared/Observed.h"

namespace vesk {

using platform::updates::StandardUpdaterController;

AppUpdater::AppUpdater(platform::defaults::Defaults& defaults, platform::clock::Clock& clock,
    platform::executor::Executor& executor, const platform::bundle::Bundle& bundle, platform::updates::UpdaterHost host,
    QObject* parent)
    : QObject(parent),
      m_defaults(defaults),
      m_clock(clock),
      m_executor(executor),
      m_bundle(bundle),
      m_host(std::move(host)),
      m_version(bundle.shortVersion())
{}

AppUpdater::~AppUpdater() = default;

QString AppUpdater::menuTitle() const
{
    if (!m_available)
        return QStringLiteral("Check for Updates…");
    return QStringLiteral("Update to ") + *m_available + QStringLiteral("…");
}

bool AppUpdater::hasFeed() const
{
    return !platform::updates::Updater::feedURL(m_defaults, m_host).isEmpty();
}

// An empty function is replaced by one that does nothing, because willHandleShowingUpdate() calls
// it without a check.
void AppUpdater::setOnFound(std::function<void(const QString&)> onFound)
{
    m_onFound = onFound ? std::move(onFound) : [](const QString&) {};
}

// Creates the controller without starting it, so the feed can be read before start().
StandardUpdaterController& AppUpdater::controller()
{
    if (!m_controller)
        m_controller =
            std::make_unique<StandardUpdaterController>(m_host, m_defaults, m_clock, m_executor, m_bundle, this);
    return *m_controller;
}

void AppUpdater::start()
{
    if (m_started)
        return;
    m_started = true;
    controller().startUpdater();
    refresh();
}

void AppUpdater::refresh()
{
    auto& updater = controller().updater();
    assignObserved(this, m_checksDaily, updater.automaticallyChecksForUpdates(), &AppUpdater::checksDailyChanged);
    assignObserved(this, m_installsAutomatically, updater.automaticallyDownloadsUpdates(),
        &AppUpdater::installsAutomaticallyChanged);
}

void AppUpdater::check()
{
    if (m_started)
        controller().checkForUpdates();
}

// Offers a version once. m_offered outlives the session that clears m_available, so finding the
// same version again doesn't prompt a second time.
void AppUpdater::offerPending()
{
    if (!m_available || m_offered == m_available)
        return;
    m_offered = m_available;
    if (m_started)
        controller().checkForUpdates();
}

void AppUpdater::setChecksDaily(bool on)
{
    if (!m_started)
        return;
    controller().updater().setAutomaticallyChecksForUpdates(on);
    // Reads the value back, so the member reflects what the updater holds and not merely what was
    // asked for.
    refresh();
}

void AppUpdater::setInstallsAutomatically(bool on)
{
    if (!m_started)
        return;
    controller().updater().setAutomaticallyDownloadsUpdates(on);
    refresh();
}

void AppUpdater::setAvailable(std::optional<QString> version)
{
    assignObserved(this, m_available, std::move(version), &AppUpdater::availableChanged);
}

bool AppUpdater::supportsGentleScheduledUpdateReminders() const
{
    return true;
}

// True leaves the showing to the updater. False leads to willHandleShowingUpdate() with
// handleShowing false, where the version is recorded.
bool AppUpdater::shouldHandleShowingScheduledUpdate(const platform::updates::UpdateItem&, bool immediateFocus)
{
    return immediateFocus;
}

void AppUpdater::willHandleShowingUpdate(
    bool handleShowing, const platform::updates::UpdateItem& item, platform::updates::UpdateStage)
{
    if (handleShowing)
        return;
    setAvailable(item.displayVersion);
    m_onFound(item.displayVersion);
}

// The menu title returns to its plain form, and settings changed during the session are picked up.
void AppUpdater::willFinishUpdateSession()
{
    setAvailable(std::nullopt);
    if (m_started)
        refresh();
}

} // namespace vesk
