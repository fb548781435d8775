/*
 * Runs update sessions as a state machine over `m_phase`. A session starts in `begin`, from the
 * timer or the user, and goes through `feedArrived` to an offer, a download or a message, and
 * `end` returns it to idle. Verifying and unpacking run on the executor with copied values, and
 * `unpacked` takes up the result. `m_userInitiated` decides whether progress and failures are
 * shown or a session stays quiet, and may turn true midway. `m_readyVersion` outlives the session,
 * so that `installOnQuit` can still use it. `start` must come first, because timers and user
 * checks do nothing before it.
 */
#include "platform/updates/Updater.h"

#include "platform/bundle/Bundle.h"
#include "platform/defaults/Defaults.h"
#include "platform/executor/Executor.h"
#include "platform/updates/Fetcher.h"
#include "platform/updates/InstallArchive.h"
#include "platform/updates/ModuleUpdates.h"
#include "platform/updates/Signing.h"
#include "platform/updates/UpdateFeed.h"
#include "platform/updates/UpdatesLog.h"
#include "platform/updates/UserDriver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QVersionNumber>

#include <algorithm>
#include <filesystem>

namespace platform::updates {

namespace {

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

// Compares numeric segments, not text, so 1.10 is newer than 1.9. A suffix after the numbers does
// not count: 2.0-beta and 2.0 compare as equal, and neither replaces the other.
bool isNewer(const QString& offered, const QString& running)
{
    return QVersionNumber::fromString(offered) > QVersionNumber::fromString(running);
}

// Best effort: errors are dropped, and a path that does not exist is not an error.
void removeTree(const QString& path)
{
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(path.toStdString()), ignored);
}

// Off the main thread: the whole archive is checked against the key before a byte is unpacked.
QString verifyAndUnpack(
    const InstallLocation& location, const QString& version, const QByteArray& signature, const QByteArray& publicKey)
{
    const QString archive = location.incomingArchive(version);
    const QString folder = location.incomingFolder(version);
    // The archive goes whatever happens, also when the program no longer waits for the answer.
    const auto removeArchive = qScopeGuard([&archive] { QFile::remove(archive); });
    // An empty return means success; any other text is the message for the user. This function
    // works only on its arguments, since it runs while the main thread may change the updater.
    if (!ModuleUpdates::standard().loaded())
        return ModuleUpdates::unavailableText();
    if (signature.isEmpty() || !Signing::verifyFile(archive, signature, publicKey))
        return QStringLiteral("The update download is not signed with Tallowmere's key. Nothing was changed.");
    // Leftovers of an earlier attempt go first, because `mkdir` fails on a folder that already
    // exists.
    removeTree(folder);
    if (!QDir().mkdir(folder))
        return QStringLiteral("The update could not be unpacked into %1.").arg(location.base());
    try {
        InstallArchive::unpack(archive, folder);
        // `isFile` follows links, so a link to a program would pass it; `isSymLink` is what
        // demands a real file here.
        const QFileInfo program(folder + QStringLiteral("/bin/tallowmere"));
        if (!program.isFile() || program.isSymLink() || !program.isExecutable())
            throw vesk::VeskError(
                QStringLiteral("The update does not hold the Tallowmere program. Nothing was changed."));
        // Adopted only after the program check, so a failed unpack never gets this far; any
        // `VeskError` up to here removes the folder again.
        location.adopt(folder, version);
    } catch (const vesk::VeskError& error) {
        removeTree(folder);
        return error.message();
    }
    return {};
}

} // namespace

Updater::Updater(UpdaterHost host, defaults::Defaults& defaults, clock::Clock& clock, executor::Executor& executor,
    const bundle::Bundle& bundle, QNetworkAccessManager& network, UserDriver& driver, QObject* parent)
    : QObject(parent),
      m_host(std::move(host)),
      m_defaults(defaults),
      m_clock(clock),
      m_executor(executor),
      m_bundle(bundle),
      m_driver(driver),
      m_fetcher(new Fetcher(network, this)),
      m_location(InstallLocation::of(m_host.installRoot))
{}

// The timer's callback holds `this` and must not fire later. The stop request goes to the work
// that `download` started; unpacking that is already running does not look at the token and
// finishes on its own copies.
Updater::~Updater()
{
    m_work.request_stop();
    m_timer.cancel();
}

void Updater::start()
{
    if (m_started)
        return;
    // Set before scheduling, because `scheduleNext` refuses to set a timer while this is false.
    m_started = true;
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &Updater::installOnQuit);
    scheduleFromLastCheck();
}

bool Updater::automaticallyChecksForUpdates() const
{
    return m_defaults.boolean(key(checksKey)).value_or(true);
}

void Updater::setAutomaticallyChecksForUpdates(bool on)
{
    m_defaults.setBoolean(key(checksKey), on);
    // Switching off also passes through here: `scheduleNext` cancels the pending timer before it
    // looks at the setting.
    if (m_started)
        scheduleFromLastCheck();
}

bool Updater::automaticallyDownloadsUpdates() const
{
    return m_defaults.boolean(key(downloadsKey)).value_or(false);
}

void Updater::setAutomaticallyDownloadsUpdates(bool on)
{
    m_defaults.setBoolean(key(downloadsKey), on);
}

QUrl Updater::feedURL() const
{
    return feedURL(m_defaults, m_host);
}

QUrl Updater::feedURL(const defaults::Defaults& defaults, const UpdaterHost& host)
{
    return QUrl(defaults.text(key(feedKey)).value_or(host.defaultFeed));
}

// Replaces any pending timer, so at most one check is waiting.
void Updater::scheduleNext(double delay)
{
    m_timer.cancel();
    // A build without a feed has nowhere to look.
    if (!m_started || !automaticallyChecksForUpdates() || feedURL().isEmpty())
        return;
    m_timer = m_clock.after(delay, [this] { scheduledCheck(); });
}

// The last check is remembered on the wall clock, which survives restarts; the wait itself runs on
// the continuous clock, so a machine asleep past the due time checks as soon as it wakes.
void Updater::scheduleFromLastCheck()
{
    // With no recorded check the elapsed time counts as a full interval, so the first check is due
    // at once and only `firstCheckDelay` holds it back.
    double elapsed = checkInterval;
    if (const auto last = m_defaults.real(key(lastCheckKey)))
        elapsed = m_clock.wallSince(vesk::Date::fromReference(*last));
    // A check 20 hours ago leaves a wait of 4 hours. One 30 hours ago gives minus 6 hours, raised
    // to 60 seconds. A wall clock set back makes the elapsed time negative, and the wait is capped
    // at 24 hours.
    scheduleNext(std::clamp(checkInterval - elapsed, firstCheckDelay, checkInterval));
}

void Updater::scheduledCheck()
{
    // An open session is left alone, perhaps still waiting for the user's answer; the next try
    // comes a full interval later.
    if (m_phase != Phase::idle) {
        scheduleNext(checkInterval);
        return;
    }
    begin(false);
}

// Joins an open session instead of starting a second one. Setting `m_userInitiated` turns a
// background session into a visible one: its later steps then show progress, errors and the final
// result.
void Updater::checkForUpdates()
{
    if (!m_started)
        return;
    switch (m_phase) {
    case Phase::idle:
        if (feedURL().isEmpty()) {
            m_driver.showNoUpdateFeed([] {});
            return;
        }
        begin(true);
        return;
    case Phase::offered:
        m_userInitiated = true;
        // Shown again with a fresh reply for the same session. This also brings up an update that
        // a scheduled check found but the window did not show.
        m_driver.showUpdateFound(*m_item, m_stage, true, [this, session = m_session](UpdateChoice choice) {
            if (session == m_session)
                chosen(choice);
        });
        return;
    case Phase::downloading:
    case Phase::unpacking:
        m_userInitiated = true;
        m_driver.showDownloading(*m_item);
        return;
    case Phase::checking:
        // Nothing to show yet; `feedArrived` reads the flag when the answer comes.
        m_userInitiated = true;
        return;
    // A message is already waiting to be acknowledged, and its acknowledgement ends the session.
    case Phase::showing:
        return;
    }
}

void Updater::begin(bool userInitiated)
{
    // A reply carries the number of the session it was made in. If session 5 ends and another
    // begins, the number is 7, and a late reply from 5 is ignored.
    ++m_session;
    m_phase = Phase::checking;
    m_userInitiated = userInitiated;
    m_item.reset();
    // Recorded before the fetch, so a check that fails also counts and is not repeated at the next
    // start.
    m_defaults.setReal(key(lastCheckKey), m_clock.now().secondsSinceReference);
    scheduleNext(checkInterval);
    m_fetcher->fetch(feedURL(), feedLimit, [this](Fetcher::Result result) { feedArrived(result.error, result.bytes); });
}

void Updater::feedArrived(const QString& error, const QByteArray& document)
{
    if (!error.isEmpty()) {
        fail(error);
        return;
    }
    UpdateFeed feed;
    try {
        feed = UpdateFeed::open(document, m_host.publicKey);
    } catch (const vesk::VeskError& refused) {
        fail(refused.message());
        return;
    }
    const QString running = m_bundle.shortVersion();
    if (!isNewer(feed.version, running)) {
        // The phase is set before the driver is called, so an acknowledgement given during that
        // call finds the session already in `showing`.
        if (m_userInitiated) {
            m_phase = Phase::showing;
            m_driver.showUpToDate(running, [this, session = m_session] {
                if (session == m_session)
                    end();
            });
        } else {
            end();
        }
        return;
    }
    UpdateItem item{feed.version, feed.notes, QUrl(feed.page), std::nullopt};
    if (const auto it = feed.downloads.find(m_host.architecture); it != feed.downloads.end())
        item.download = it->second;
    m_item = item;

    // The order matters: a version already unpacked is offered as ready and not downloaded again.
    // An install that cannot be changed, or a feed without this architecture, gets only the page.
    // Past that test `item.download` has a value, which `download` relies on. Only a scheduled
    // check may download without asking.
    if (m_readyVersion == feed.version)
        offer(UpdateStage::ready);
    else if (!m_location.installable() || !item.download)
        offer(UpdateStage::informative);
    else if (!m_userInitiated && automaticallyDownloadsUpdates())
        download();
    else
        offer(UpdateStage::available);
}

void Updater::offer(UpdateStage stage)
{
    m_phase = Phase::offered;
    m_stage = stage;
    m_driver.showUpdateFound(*m_item, stage, m_userInitiated, [this, session = m_session](UpdateChoice choice) {
        if (session == m_session)
            chosen(choice);
    });
}

void Updater::chosen(UpdateChoice choice)
{
    switch (choice) {
    case UpdateChoice::install:
        // Only an available update needs a download. For one that is ready, install just ends the
        // session, since quitting installs it anyway.
        if (m_stage == UpdateStage::available) {
            m_userInitiated = true;
            download();
            return;
        }
        break;
    case UpdateChoice::openPage:
        // The page is read from `m_item`, so this must happen before `end` clears it.
        if (Fetcher::isAllowed(m_item->page) && m_host.openPage)
            m_host.openPage(m_item->page);
        else
            qCWarning(lcUpdates) << "the feed's download page is not an HTTPS address; not opened";
        break;
    case UpdateChoice::later:
        break;
    }
    end();
}

// Requires `m_item` with a download in it. The session stays open through fetching and unpacking,
// which keeps `m_item` in place for both callbacks.
void Updater::download()
{
    m_phase = Phase::downloading;
    if (m_userInitiated)
        m_driver.showDownloading(*m_item);
    const UpdateDownload& download = *m_item->download;
    const QString version = m_item->displayVersion;
    const QString archive = m_location.incomingArchive(version);
    m_fetcher->download(QUrl(download.url), archive, download.length, [this, version, archive](Fetcher::Result result) {
        if (!result.error.isEmpty()) {
            // A failed transfer may leave part of a file. After a successful one,
            // `verifyAndUnpack` removes the archive.
            QFile::remove(archive);
            fail(result.error);
            return;
        }
        m_phase = Phase::unpacking;
        // Everything the worker needs is captured by value; only the completion callback touches
        // the updater.
        m_executor.run(
            [location = m_location, version, signature = m_item->download->signature.bytes, key = m_host.publicKey](
                std::stop_token) { return verifyAndUnpack(location, version, signature, key); },
            [this](QString error) { unpacked(error); }, m_work.get_token());
    });
}

void Updater::unpacked(const QString& error)
{
    if (!error.isEmpty()) {
        fail(error);
        return;
    }
    m_readyVersion = m_item->displayVersion;
    qCInfo(lcUpdates) << "version" << *m_readyVersion << "is unpacked and installs when the program quits";
    // A background download has shown nothing so far, so it is now offered like a found update. A
    // user who followed the download gets a confirmation instead.
    if (!m_userInitiated) {
        offer(UpdateStage::ready);
        return;
    }
    // Counts as offered, so another user check during the confirmation shows the ready update
    // again.
    m_phase = Phase::offered;
    m_stage = UpdateStage::ready;
    m_driver.showReadyToInstallOnQuit(*m_item, [this, session = m_session] {
        if (session == m_session)
            end();
    });
}

void Updater::fail(const QString& message)
{
    qCWarning(lcUpdates) << "update check failed:" << message;
    // Background failures go to the log only; the next scheduled check tries again.
    if (!m_userInitiated) {
        end();
        return;
    }
    m_phase = Phase::showing; // an open error still holds the session
    m_driver.showError(message, [this, session = m_session] {
        if (session == m_session)
            end();
    });
}

// The phase and session number change before the driver is told, so a reply it sends while closing
// its window is already stale and cannot end the session twice.
void Updater::end()
{
    m_fetcher->cancel();
    m_phase = Phase::idle;
    m_item.reset();
    ++m_session;
    m_driver.dismissUpdateInstallation();
}

void Updater::installOnQuit()
{
    if (!m_readyVersion || !m_location.installable())
        return;
    // Taking the version out makes a second call do nothing, also after a failure. Errors are only
    // logged, as the program is quitting.
    const QString version = *std::exchange(m_readyVersion, std::nullopt);
    try {
        m_location.makeCurrent(version);
        qCInfo(lcUpdates) << "version" << version << "is now current";
    } catch (const vesk::VeskError& error) {
        qCWarning(lcUpdates) << error.message();
    }
}

} // namespace platform::updates
