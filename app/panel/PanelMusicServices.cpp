/*
 * Keeps a connection to the chosen music player: it starts the player when needed, reads its
 * playback through the link, sends it commands and hands the outcome to signals and the widget
 * file. Access and playback change together in updateMusic, where reads, commands and finished
 * cover downloads deliver their results. A read or command claims m_musicTask with a fresh id, and
 * its late callbacks drop out when that id no longer matches. Work that must follow it queues in
 * whenMusicIdle and is released when the task ends. A new source or on/off choice has to be in the
 * store before applySelection runs, because the widget file's writer checks records against the
 * stored choice.
 */
#include "app/panel/PanelMusicServices.h"

#include "app/desktop-music/DesktopMusicStore.h"
#include "app/music/MusicTrackLink.h"
#include "app/music/SpotifyArtwork.h"
#include "app/shell/readings/MusicPlayerName.h"
#include "app/shell/readings/MusicWidgetKinds.h"
#include "platform/defaults/Defaults.h"
#include "platform/executor/Executor.h"
#include "platform/players/Players.h"
#include "platform/workspace/Workspace.h"
#include "shared/Observed.h"
#include "shared/Text.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

using Key = DesktopMusicStore::Key;

const QString saveIssue = QStringLiteral("The music source could not be saved.");
// The vendor's download page for this desktop.
const QUrl spotifyDownload(QStringLiteral("https://www.spotify.com/download/linux/"));

// Whether `reading` shows the effect of `action`, sent while the player read `before`.
bool confirms(const PlaybackAction& action, const NowPlaying& before, const NowPlaying& reading)
{
    // No field is compared for a seek, so the first successful read after it ends the polling.
    if (std::holds_alternative<PlaybackAction::Seek>(action.command))
        return true;
    if (const auto* shuffle = std::get_if<PlaybackAction::Shuffle>(&action.command))
        return reading.shuffle == shuffle->on;
    if (const auto* repeat = std::get_if<PlaybackAction::Repeat>(&action.command))
        return reading.repeatMode == repeat->mode;
    // With the three kinds above ruled out, the variant must hold a Transport. std::get throws
    // otherwise, so a new kind of command needs its own case before this line. A toggle is judged
    // against the state before it: sent while playing, it is confirmed by a reading that no longer
    // plays.
    if (std::get<PlaybackAction::Transport>(action.command) == PlaybackAction::Transport::toggle)
        return reading.isPlaying != before.isPlaying;
    // A stream has no track to change; a restart shows as time going back.
    return !before.duration || reading.title != before.title || reading.artist != before.artist
        || before.elapsed > reading.elapsed;
}

} // namespace

// Restores the stored looks and source but starts no read, so the access stays notConnected until
// a caller asks for one. Without a platform m_link stays null, which is what refreshMusic and
// command test before doing anything.
PanelMusicServices::PanelMusicServices(platform::clock::Clock& clock, platform::executor::Executor& executor,
    std::optional<Platform> music, QObject* parent)
    : QObject(parent),
      m_clock(clock),
      m_executor(executor),
      m_musicPlatform(std::move(music)),
      m_remainingTime(m_musicPlatform ? &m_musicPlatform->defaults : nullptr)
{
    if (!m_musicPlatform)
        return;
    // A reference into the member, not a copy: the default loadCover set below has to end up in
    // the platform that startCover uses later.
    Platform& m = *m_musicPlatform;
    m_link = std::make_unique<MusicLink>(m.players, m_clock, m.actor, std::nullopt, m.exchange);
    // Only the chosen player's notices count, and only while a surface wants them.
    connect(&m.players, &platform::players::Players::playerChanged, this, [this](qint64 pid) {
        // The pid is looked up at each notice, so the filter follows a change of source without a
        // new connection.
        if ((m_playerNoticesWanted || m_barFollowsPlayer || m_loopFollowsPlayer) && musicPID() == pid)
            musicChangedExternally();
    });
    m_notchMusicAppearance = MusicAppearance::load(m.defaults, MusicSurface::notch);
    m_desktopMusicAppearance = m.store.read<MusicAppearance>(Key::artwork).value_or(MusicAppearance());
    if (const auto selection = m.store.read<MusicSourceSelection>(Key::musicSourceSelection)) {
        m_musicSource = selection->source;
        m_musicEnabled = selection->enabled;
    } else {
        // With no stored selection, the older setting decides; if that is absent too, music starts
        // enabled in the Live Music helper and disabled elsewhere.
        m_musicEnabled = m.defaults.boolean(enabledKey).value_or(m.isPlayer);
    }
    if (!m.loadCover) {
        // Created without a parent because m_network owns it; a parent would be a second owner.
        auto* network = new QNetworkAccessManager();
        m_network.reset(network);
        m.loadCover = [network, this](const QUrl& url, std::function<void(std::optional<QByteArray>)> done) {
            SpotifyArtwork::load(url, *network, m_executor,
                [done = std::move(done)](SpotifyArtwork::Result result) { done(std::move(result.cover)); });
        };
    }
}

PanelMusicServices::~PanelMusicServices() = default;

// ---- readings ----

MusicAppearance PanelMusicServices::musicAppearance(MusicSurface surface) const
{
    return surface == MusicSurface::desktop ? m_desktopMusicAppearance : m_notchMusicAppearance;
}

// A connected player without a title is listed under its own name, and one without an artist shows
// whether it plays, so a connection never yields an absent reading.
std::optional<InstrumentReading> PanelMusicServices::musicReading() const
{
    if (m_musicAccess != MusicAccess::connected)
        return std::nullopt;
    const QString detail = m_playback.artist ? *m_playback.artist
        : m_playback.isPlaying               ? QStringLiteral("Playing")
                                             : QStringLiteral("No track playing");
    return InstrumentReading{
        m_playback.title.value_or(Text::sentence(musicTitle(m_musicSource))), detail, std::nullopt, {}};
}

std::optional<bool> PanelMusicServices::musicPlaying() const
{
    if (m_musicAccess != MusicAccess::connected)
        return std::nullopt;
    return m_playback.isPlaying;
}

std::optional<WidgetPlaybackPosition> PanelMusicServices::musicPosition() const
{
    if (m_musicAccess != MusicAccess::connected || !m_playback.duration)
        return std::nullopt;
    const double duration = *m_playback.duration;
    double elapsed = m_playback.position(m_clock);
    // The position runs on with the clock and can pass the end before the next read: 203 s of a
    // 200 s track becomes 200. The finite test comes first because clamp would hand a NaN straight
    // back.
    elapsed = std::isfinite(elapsed) ? std::clamp(elapsed, 0.0, duration) : 0.0;
    return WidgetPlaybackPosition{m_clock.now(), elapsed, duration};
}

std::optional<QByteArray> PanelMusicServices::musicArtwork() const
{
    // A cover of exactly 131072 bytes still passes and one byte more is withheld. The playback
    // keeps the larger cover; just the callers of this method go without.
    if (m_musicAccess != MusicAccess::connected || !m_playback.artwork || m_playback.artwork->size() > artworkLimit)
        return std::nullopt;
    return m_playback.artwork;
}

std::optional<qint64> PanelMusicServices::musicPID() const
{
    if (!m_musicPlatform)
        return std::nullopt;
    return m_musicPlatform->players.ownerPid(Music::player(m_musicSource));
}

std::optional<MusicSpectrum::Player> PanelMusicServices::spectrumPlayer(MusicSource source) const
{
    if (!m_musicPlatform)
        return std::nullopt;
    const auto match = Music::player(source);
    const auto pid = m_musicPlatform->players.ownerPid(match);
    if (!pid)
        return std::nullopt;
    // Only the chosen source has a reading to say whether it plays.
    const bool playing = source == m_musicSource && m_playback.isPlaying;
    return MusicSpectrum::Player{qint32(*pid), playing, match.desktopEntries};
}

std::optional<QString> PanelMusicServices::musicApplication() const
{
    return musicApplication(m_musicSource);
}

std::optional<QString> PanelMusicServices::musicApplication(MusicSource source) const
{
    if (!m_musicPlatform)
        return std::nullopt;
    return MusicPlayerName::application(source, m_musicPlatform->players, m_musicPlatform->workspace);
}

std::optional<QString> PanelMusicServices::musicApplicationIcon(MusicSource source) const
{
    const auto id = musicApplication(source);
    if (!id)
        return std::nullopt;
    // The platform can be dereferenced here because musicApplication gives no id without one.
    return m_musicPlatform->workspace.applicationIcon(*id);
}

bool PanelMusicServices::musicSourceInstalled() const
{
    return musicApplication().has_value();
}

QString PanelMusicServices::musicTitle(MusicSource source) const
{
    // A source with default handler types stands for whichever player the desktop prefers, so
    // without a platform to ask there is no particular name to give.
    if (!m_musicPlatform)
        return Music::player(source).defaultHandlerTypes.isEmpty() ? Music::title(source) : unnamedPlayer;
    return MusicPlayerName::of(source, m_musicPlatform->players, m_musicPlatform->workspace).value_or(unnamedPlayer);
}

QString PanelMusicServices::musicConnectionLabel() const
{
    const QString verb =
        m_musicAccess == MusicAccess::notRunning ? QStringLiteral("Open ") : QStringLiteral("Connect ");
    return verb + musicTitle(m_musicSource);
}

QString PanelMusicServices::musicHelp() const
{
    const QString title = musicTitle(m_musicSource);
    // Tested before the access, so a player that is not installed gets the install text whatever
    // the access says. Without a platform nothing counts as installed, and the same branch
    // answers.
    if (!musicSourceInstalled()) {
        if (!Music::player(m_musicSource).defaultHandlerTypes.isEmpty())
            return QStringLiteral("Install a music player to connect this player.");
        return QStringLiteral("Install ") + title + QStringLiteral(" to connect this player.");
    }
    switch (m_musicAccess) {
    case MusicAccess::unavailable:
        return Text::sentence(title + QStringLiteral(" is not responding."));
    case MusicAccess::notRunning:
        return QStringLiteral("Open ") + title + QStringLiteral(" to connect its playback controls.");
    case MusicAccess::denied: {
        const bool player = m_musicPlatform && m_musicPlatform->isPlayer;
        const QString program = player ? QStringLiteral("Tallowmere Live Music") : QStringLiteral("Tallowmere");
        return QStringLiteral("Allow ") + program + QStringLiteral(" to control ") + title
            + QStringLiteral(" in the desktop's privacy settings.");
    }
    default:
        return QStringLiteral("Show the current track and control playback in ") + title + QStringLiteral(".");
    }
}

// ---- state ----

void PanelMusicServices::setMusicBusy(bool busy)
{
    assignObserved(this, m_musicBusy, busy, &PanelMusicServices::musicBusyChanged);
}

void PanelMusicServices::setMusicNotice(std::optional<QString> notice)
{
    assignObserved(this, m_musicNotice, std::move(notice), &PanelMusicServices::musicNoticeChanged);
}

void PanelMusicServices::setMusicAppearance(const MusicAppearance& appearance, MusicSurface surface)
{
    if (!m_musicPlatform || appearance == musicAppearance(surface))
        return;
    // The desktop look changes in memory after the store has accepted it, so a failed write leaves
    // the current look in force and sends no signal. The notch look below changes first and is
    // saved afterwards.
    if (surface == MusicSurface::desktop) {
        if (m_musicPlatform->store.write(appearance, Key::artwork))
            assignObserved(
                this, m_desktopMusicAppearance, appearance, &PanelMusicServices::desktopMusicAppearanceChanged);
        return;
    }
    assignObserved(this, m_notchMusicAppearance, appearance, &PanelMusicServices::notchMusicAppearanceChanged);
    appearance.save(m_musicPlatform->defaults, MusicSurface::notch);
}

void PanelMusicServices::reloadDesktopMusicAppearance()
{
    if (!m_musicPlatform)
        return;
    const auto& store = m_musicPlatform->store;
    assignObserved(this, m_desktopMusicAppearance,
        store.read<MusicAppearance>(Key::artwork).value_or(MusicAppearance()),
        &PanelMusicServices::desktopMusicAppearanceChanged);
    // An unchanged selection makes applySelection return false, so a reload that brings no new
    // choice leaves the running read alone and starts no extra one.
    if (const auto selection = store.read<MusicSourceSelection>(Key::musicSourceSelection))
        if (applySelection(*selection) && selection->enabled)
            refreshMusic(true, false, std::nullopt);
}

bool PanelMusicServices::applySelection(const MusicSourceSelection& selection)
{
    if (selection.source == m_musicSource && selection.enabled == m_musicEnabled)
        return false;
    // A launch that is still waiting remembers the old number, so launchDidFinish ignores its
    // answer once the selection has changed.
    ++m_connectionRevision;
    cancelMusicTask();
    m_externalRefresh.cancel();
    // Has to be cleared here: the callbacks of the cancelled task, which would have done it, now
    // drop out on the id check.
    setMusicBusy(false);
    setMusicNotice(std::nullopt);
    m_musicEnabled = selection.enabled;
    assignObserved(this, m_musicSource, selection.source, &PanelMusicServices::musicSourceChanged);
    // Forgetting the last read lets even an unforced read of the new source go ahead without
    // waiting out the interval.
    m_lastMusicRefresh.reset();
    // Not published, because this blank state would replace a record of the same source that may
    // already be in the file. The lines below decide that separately.
    updateMusic(MusicAccess::notConnected, NowPlaying(), false);
    const QString source = rawText(selection.source);
    const auto file = WidgetMusicSnapshot::read();
    // A file that already describes the enabled source stays, so the widget keeps its track until
    // the next read. In other cases a blank record naming the source is offered, which clears the
    // old player's track or the disconnected one.
    if (!(selection.enabled && file && file->sourceIdentifier == source))
        updateMusicWidget(WidgetMusicSnapshot(std::nullopt, std::nullopt, std::nullopt, std::nullopt, source));
    return true;
}

// Choosing another source also switches music on. The current source is ignored even while music
// is off; connectMusic is the way to switch that one back on.
void PanelMusicServices::selectMusicSource(MusicSource source)
{
    if (!m_musicPlatform || source == m_musicSource)
        return;
    const MusicSourceSelection selection{source, true};
    if (!m_musicPlatform->store.write(selection, Key::musicSourceSelection)) {
        setMusicNotice(saveIssue);
        return;
    }
    applySelection(selection);
    // Works even if the old source was busy, since applySelection has just cleared the flag that
    // would make this call return at once.
    connectMusic();
}

void PanelMusicServices::connectMusic()
{
    if (!m_musicPlatform || m_musicBusy)
        return;
    const MusicSource source = m_musicSource;
    const auto stored = m_musicPlatform->store.read<MusicSourceSelection>(Key::musicSourceSelection);
    // Music can be enabled in memory by the older setting or the helper's default with nothing
    // stored. The selection is then written so that the store agrees, while applySelection finds
    // no difference and resets nothing.
    if (!m_musicEnabled || !stored || stored->source != source || !stored->enabled) {
        const MusicSourceSelection selection{source, true};
        if (!m_musicPlatform->store.write(selection, Key::musicSourceSelection)) {
            setMusicNotice(saveIssue);
            return;
        }
        applySelection(selection);
    }
    // No consent prompt comes up on this desktop, so nothing needs to be brought to the front first.
    if (const auto pid = musicPID()) {
        // refreshMusic drops a request while a task runs, so an ordinary read in progress would
        // otherwise swallow this one, which asks for access.
        cancelMusicTask();
        refreshMusic(true, true, pid);
        return;
    }
    const auto application = musicApplication();
    if (!application) {
        updateMusic(MusicAccess::unavailable, NowPlaying(), true);
        return;
    }
    // An earlier launch can still be waiting, because applySelection clears the busy flag but
    // leaves m_launch alone.
    m_launch.reset();
    setMusicBusy(true);
    const qint64 revision = m_connectionRevision;
    // A true result is treated as a failed start: the access becomes unavailable at once instead
    // of after the full wait.
    if (m_musicPlatform->workspace.openApplication(*application, false)) {
        launchDidFinish(revision, std::nullopt);
        return;
    }
    // The launch is done when the player shows on the bus.
    QPointer<PanelMusicServices> self(this);
    // Two ways to finish race here: the player appears among the players, or launchWait runs out
    // after 10 s. A change in the list that does not give the source a pid leaves the launch
    // waiting.
    m_launch.emplace(revision,
        connect(&m_musicPlatform->players, &platform::players::Players::changed, this,
            [this, revision] {
                if (const auto pid = musicPID())
                    launchDidFinish(revision, pid);
            }),
        m_clock.after(launchWait, [self, revision] {
            if (self)
                self->launchDidFinish(revision, std::nullopt);
        }));
}

// The first of the two to fire resets m_launch, and this drops the other, so a late timeout cannot
// report a failure after the player has been found.
PanelMusicServices::Launch::~Launch()
{
    QObject::disconnect(players);
    timeout.cancel();
}

void PanelMusicServices::launchDidFinish(qint64 revision, std::optional<qint64> pid)
{
    m_launch.reset();
    // If the launch began at revision 3 and another source was applied meanwhile, the number is
    // now 4. The answer then must not touch the busy flag or access, which belong to the newer
    // choice.
    if (revision != m_connectionRevision)
        return;
    setMusicBusy(false);
    if (!pid) {
        updateMusic(MusicAccess::unavailable, NowPlaying(), true);
        return;
    }
    // Throttled reads do not look at the busy flag, so one may have started during the launch and
    // would block the asking read below.
    cancelMusicTask();
    refreshMusic(true, true, pid);
}

void PanelMusicServices::disconnectMusic()
{
    if (!m_musicPlatform)
        return;
    // Keeps the source and turns it off, so connecting again returns to the same player. If the
    // write fails, the connection stays as it is and a notice says so.
    const MusicSourceSelection selection{m_musicSource, false};
    if (!m_musicPlatform->store.write(selection, Key::musicSourceSelection)) {
        setMusicNotice(saveIssue);
        return;
    }
    applySelection(selection);
}

// ---- reads ----

void PanelMusicServices::refreshConnectedMusic()
{
    if (m_musicEnabled)
        refreshMusic(false, false, std::nullopt);
}

void PanelMusicServices::refreshMeteredMusic()
{
    // The pid is looked up afresh each time. If the last reading came from process 4100 and the
    // player now runs as 4200, the comparison fails and a read follows, still subject to the
    // interval.
    if ((m_barFollowsPlayer || m_loopFollowsPlayer) && m_musicAccess == MusicAccess::connected && m_readPID
        && musicPID() == m_readPID)
        return;
    refreshConnectedMusic();
}

void PanelMusicServices::cancelMusicTask()
{
    // The link is not told to stop. Clearing the id is what makes the running read or command
    // ignore its own answer when it comes.
    m_musicTask.reset();
    m_musicWait.cancel();
    if (m_idleWaiters.empty())
        return;
    // Whoever cancelled may start the next task at once; the waiters go when none follows.
    m_executor.post(this, [this] {
        // If a new task has begun by now, the waiters stay queued and are released when that one
        // ends.
        if (!m_musicTask)
            endMusicTask();
    });
}

void PanelMusicServices::endMusicTask()
{
    m_musicTask.reset();
    // The list is moved out before anything runs, because a waiter may start a task and queue
    // another waiter, as commandFromWidget does. Growing the member while looping over it would
    // invalidate the loop.
    auto waiters = std::move(m_idleWaiters);
    m_idleWaiters.clear();
    for (auto& next : waiters)
        next();
}

void PanelMusicServices::whenMusicIdle(std::function<void()> next)
{
    // When idle, the function runs inside this call, so a caller must have finished its own
    // changes before calling.
    if (m_musicTask)
        m_idleWaiters.push_back(std::move(next));
    else
        next();
}

void PanelMusicServices::refreshMusic(bool force, bool ask, std::optional<qint64> pid)
{
    // A request during a running task is dropped, not queued, even with force. Callers that must
    // get their own read cancel the task first or wait for it.
    if (!m_link || m_musicTask)
        return;
    if (!force && m_lastMusicRefresh && m_clock.wallSince(*m_lastMusicRefresh) < musicInterval)
        return;
    // Stamped before the pid is known, so finding no player also uses up the interval. After a
    // read at 100.0 s an unforced one at 102.0 is skipped and one at 102.5 goes ahead.
    m_lastMusicRefresh = m_clock.now();
    const MusicSource source = m_musicSource;
    if (!pid)
        pid = musicPID();
    if (!pid) {
        updateMusic(musicSourceInstalled() ? MusicAccess::notRunning : MusicAccess::unavailable, NowPlaying(), true);
        return;
    }
    if (ask)
        setMusicBusy(true);
    const quint64 task = ++m_nextTask;
    m_musicTask = task;
    QPointer<PanelMusicServices> self(this);
    // The pid is captured as it was when the read began, since the player may be replaced before
    // the answer. Storing the old one lets refreshMeteredMusic notice the replacement.
    auto finish = [self, task, read = *pid](MusicAccess access, std::optional<NowPlaying> reading) {
        if (!self || self->m_musicTask != task)
            return;
        self->setMusicBusy(false);
        self->m_musicTask.reset();
        // A link that is granted but brings no reading counts as unavailable, so connected always
        // comes with a reading from the player.
        if (access == MusicAccess::connected && !reading)
            access = MusicAccess::unavailable;
        self->m_readPID = access == MusicAccess::connected ? std::optional(read) : std::nullopt;
        self->updateMusic(access, reading.value_or(NowPlaying()), true);
        self->endMusicTask();
    };
    m_link->authorizeAndRead(*pid, source, ask, [finish](MusicAccess access, MusicLink::ReadResult result) {
        finish(access, access == MusicAccess::connected ? std::move(result.reading) : std::nullopt);
    });
}

void PanelMusicServices::musicChangedExternally()
{
    // A wait that is already running absorbs further notices without being extended: notices at 0,
    // 0.1 and 0.2 s lead to one read at 0.3 s.
    if (!m_musicEnabled || m_externalRefresh.active())
        return;
    scheduleNoticeRead();
}

void PanelMusicServices::scheduleNoticeRead()
{
    QPointer<PanelMusicServices> self(this);
    m_externalRefresh = m_clock.after(noticeDelay, [self] {
        if (!self)
            return;
        // A forced read would be dropped while a task runs, and the change behind the notice might
        // be missed, so the wait starts over until the task is gone.
        if (self->m_musicEnabled && self->m_musicTask) {
            self->scheduleNoticeRead();
            return;
        }
        self->m_externalRefresh = {};
        if (self->m_musicEnabled)
            self->refreshMusic(true, false, std::nullopt);
    });
}

void PanelMusicServices::updateMusic(MusicAccess access, const NowPlaying& reading, bool publish)
{
    if (reading.coverURL != m_requestedCover) {
        // Clearing the id makes a download still running for the previous address discard its
        // result, so an old cover cannot land on the new track.
        m_coverTask.reset();
        m_requestedCover = reading.coverURL;
        m_cachedCover.reset();
        m_coverAttempt.reset();
    }
    // The copy is needed because startCover passes m_playback itself as the reading, and that
    // member is overwritten further down.
    NowPlaying next = reading;
    bool startsCover = false;
    if (m_requestedCover) {
        // Each read comes in without the downloaded cover, so the cached one is put back;
        // otherwise every sample would blank the picture. A reading without a cover address keeps
        // the artwork it brought.
        next.artwork = m_cachedCover;
        // A download is not started twice, and a failed one waits for an update more than 60 s
        // later: after a failure at 0 s, an update at 45 s does nothing and one at 61 s tries
        // again. No timer drives this.
        if (!m_cachedCover && !m_coverTask && (!m_coverAttempt || m_clock.wallSince(*m_coverAttempt) > coverRetry)) {
            m_coverAttempt = m_clock.now();
            startsCover = true;
        }
    }
    // Taken before access and playback change, because these methods compute from both members and
    // the comparison at the end needs their old answers.
    const auto readingBefore = musicReading();
    const auto playingBefore = musicPlaying();
    const auto artworkBefore = musicArtwork();
    assignObserved(this, m_musicAccess, access, &PanelMusicServices::musicAccessChanged);
    const bool newTrack = next.title != m_playback.title || next.artist != m_playback.artist;
    // A new sample of a playing track changes nothing a user reads; the position follows it alone.
    const bool shownChanged = !next.sameTrackAndState(m_playback);
    const bool sampleChanged = next.sample() != m_playback.sample();
    m_playback = next;
    if (shownChanged)
        emit playbackChanged();
    if (sampleChanged)
        emit positionChanged();
    emit musicUpdated(musicPlaying() == true);
    if (newTrack && access == MusicAccess::connected)
        emit trackChanged(next);
    // A denied player, or an installed one that does not answer, is not offered, so the widget
    // file keeps its last record. A player that is not running is offered and clears the track,
    // since the readings are then absent.
    const bool offered = access == MusicAccess::connected || access == MusicAccess::notRunning
        || (access == MusicAccess::unavailable && !musicSourceInstalled());
    if (publish && offered)
        updateMusicWidget(WidgetMusicSnapshot(musicReading(), musicPlaying(), musicPosition(), musicArtwork(),
            rawText(m_musicSource), access == MusicAccess::connected ? m_playback.album : std::nullopt));
    if (musicReading() != readingBefore || musicPlaying() != playingBefore || musicArtwork() != artworkBefore)
        emit widgetsStale();
    // Started last: a download that answers at once updates the state set above.
    if (startsCover)
        startCover(*m_requestedCover);
}

void PanelMusicServices::startCover(const QUrl& url)
{
    const quint64 task = ++m_nextTask;
    m_coverTask = task;
    QPointer<PanelMusicServices> self(this);
    m_musicPlatform->loadCover(url, [self, task, url](std::optional<QByteArray> data) {
        if (!self || self->m_coverTask != task || self->m_requestedCover != url)
            return;
        self->m_coverTask.reset();
        // Nothing is retried here; the attempt time already recorded holds off the next try.
        if (!data)
            return;
        self->m_cachedCover = std::move(data);
        // Runs the current state through the update again. The address is unchanged, so the new
        // cover is attached, signalled and offered to the widget file without another download.
        self->updateMusic(self->m_musicAccess, self->m_playback, true);
    });
}

// ---- commands ----

bool PanelMusicServices::command(const PlaybackAction& action)
{
    // Refused while busy, which covers an earlier command, an asking read or a launch. An ordinary
    // read does not set the flag and is cancelled below, so it never holds up a button. True means
    // the command was passed on, not that it worked.
    if (!m_link || m_musicAccess != MusicAccess::connected || m_musicBusy)
        return false;
    const auto pid = musicPID();
    if (!pid)
        return false;
    cancelMusicTask();
    setMusicBusy(true);
    setMusicNotice(std::nullopt);
    const NowPlaying before = m_playback;
    const MusicSource source = m_musicSource;
    const quint64 task = ++m_nextTask;
    m_musicTask = task;
    QPointer<PanelMusicServices> self(this);
    m_link->perform(action, *pid, source, [self, task, action, before, pid = *pid, source](std::exception_ptr error) {
        if (!self || self->m_musicTask != task)
            return;
        if (error) {
            self->commandFailed(task, source);
            return;
        }
        // The first read waits 0.18 s as well, which gives the player time to act before it is
        // compared with the earlier state.
        self->m_musicWait = self->m_clock.after(commandPoll, [self, task, action, before, pid, source] {
            if (self && self->m_musicTask == task)
                self->readAfterCommand(task, action, before, pid, source, std::nullopt);
        });
    });
    return true;
}

void PanelMusicServices::readAfterCommand(quint64 task, PlaybackAction action, NowPlaying before, qint64 pid,
    MusicSource source, std::optional<double> deadline)
{
    QPointer<PanelMusicServices> self(this);
    m_link->read(pid, source, [self, task, action, before, pid, source, deadline](MusicLink::ReadResult result) {
        if (!self || self->m_musicTask != task)
            return;
        if (!result.reading) {
            self->commandFailed(task, source);
            return;
        }
        // The limit is fixed when the first read answers and handed to the later ones: an answer
        // at 50.0 s allows polling until 52.0. Working it out anew each time would never let it
        // run out.
        const double until = deadline.value_or(self->m_clock.continuous() + commandDeadline);
        if (!confirms(action, before, *result.reading) && self->m_clock.continuous() < until) {
            self->m_musicWait = self->m_clock.after(commandPoll, [self, task, action, before, pid, source, until] {
                if (self && self->m_musicTask == task)
                    self->readAfterCommand(task, action, before, pid, source, until);
            });
            return;
        }
        // Reached on confirmation or at the deadline. In the second case the latest reading is
        // accepted as it stands and no notice is set, so an unconfirmed command is not reported as
        // failed.
        self->updateMusic(MusicAccess::connected, *result.reading, true);
        self->setMusicBusy(false);
        self->endMusicTask();
    });
}

void PanelMusicServices::commandFailed(quint64 task, MusicSource source)
{
    if (m_musicTask != task)
        return;
    // Set before endMusicTask, because a waiting widget command looks at the notice to choose its
    // answer.
    setMusicNotice(Text::sentence(musicTitle(source) + QStringLiteral(" did not accept that command.")));
    setMusicBusy(false);
    endMusicTask();
}

bool PanelMusicServices::commandMusic(WidgetMusicAction action)
{
    switch (action) {
    case WidgetMusicAction::previous:
        return command(PlaybackAction::previous());
    case WidgetMusicAction::toggle:
        return command(PlaybackAction::toggle());
    case WidgetMusicAction::next:
        return command(PlaybackAction::next());
    case WidgetMusicAction::backTen:
    case WidgetMusicAction::forwardTen:
        break;
    }
    if (!m_playback.duration)
        return false;
    const double step = action == WidgetMusicAction::backTen ? -10 : 10;
    // Ten seconds back from 6 s gives -4, raised to 0; ten forward from 195 s of a 200 s track
    // gives 205, lowered to 200.
    const double target = std::min(std::max(m_playback.position(m_clock) + step, 0.0), *m_playback.duration);
    return command(PlaybackAction::seek(target));
}

void PanelMusicServices::commandFromWidget(WidgetMusicAction action, std::function<void(std::optional<VeskError>)> done)
{
    if (!m_musicPlatform) {
        const VeskError error(
            QStringLiteral("Connect ") + musicTitle(m_musicSource) + QStringLiteral(" in Tallowmere once."));
        // Posted, so this answer does not arrive while the caller is still inside the call.
        m_executor.post(this, [done = std::move(done), error] { done(error); });
        return;
    }
    QPointer<PanelMusicServices> self(this);
    whenMusicIdle([self, action, done = std::move(done)]() mutable {
        if (!self)
            return;
        // The store is read again because the other program may have changed the selection since.
        // If that starts a read, the forced one further down is dropped and both share a single
        // answer.
        if (const auto selection = self->m_musicPlatform->store.read<MusicSourceSelection>(Key::musicSourceSelection))
            if (self->applySelection(*selection) && selection->enabled)
                self->refreshMusic(true, false, std::nullopt);
        const QString title = self->musicTitle(self->m_musicSource);
        if (!self->m_musicEnabled) {
            done(VeskError(QStringLiteral("Connect ") + title + QStringLiteral(" in Tallowmere once.")));
            return;
        }
        if (!self->musicPID()) {
            // Comes before musicHelp, whose text depends on the access: with the old value it
            // could still describe a connected player instead of asking to open it.
            self->updateMusic(
                self->musicSourceInstalled() ? MusicAccess::notRunning : MusicAccess::unavailable, NowPlaying(), true);
            done(VeskError(self->musicHelp()));
            return;
        }
        self->refreshMusic(true, false, std::nullopt);
        self->whenMusicIdle([self, action, done = std::move(done)]() mutable {
            if (self)
                self->commandFromWidgetRefreshed(action, std::move(done));
        });
    });
}

void PanelMusicServices::commandFromWidgetRefreshed(
    WidgetMusicAction action, std::function<void(std::optional<VeskError>)> done)
{
    const bool seeks = action == WidgetMusicAction::backTen || action == WidgetMusicAction::forwardTen;
    // commandMusic would refuse this too, but its plain false leads to the general connection
    // message below.
    if (seeks && !m_playback.duration) {
        done(VeskError(QStringLiteral("This stream does not support seeking.")));
        return;
    }
    if (!commandMusic(action)) {
        done(VeskError(QStringLiteral("Check the Music connection in Tallowmere.")));
        return;
    }
    QPointer<PanelMusicServices> self(this);
    whenMusicIdle([self, done = std::move(done)] {
        if (!self)
            return;
        // command cleared any older notice when it started, so one found now was set afterwards
        // and is passed on as the error.
        if (self->m_musicNotice)
            done(VeskError(*self->m_musicNotice));
        else
            done(std::nullopt);
    });
}

// ---- song actions ----

void PanelMusicServices::copyMusicLink()
{
    // The fully encoded form keeps spaces and other special characters percent-encoded, so the
    // pasted link stays in one piece.
    if (m_playback.trackURL)
        QGuiApplication::clipboard()->setText(m_playback.trackURL->toString(QUrl::FullyEncoded));
}

void PanelMusicServices::copyMusicDetails()
{
    QStringList parts;
    for (const auto& part : {m_playback.title, m_playback.artist})
        if (part)
            parts << *part;
    const QString details = parts.join(QStringLiteral(" — "));
    // With neither title nor artist, the clipboard keeps what it held.
    if (!details.isEmpty())
        QGuiApplication::clipboard()->setText(details);
}

void PanelMusicServices::findMusicAlbum()
{
    const auto link = MusicTrackLink::albumSearch(m_playback.album, m_playback.artist, m_musicSource);
    if (link && link->scheme() == QLatin1String("https"))
        QDesktopServices::openUrl(*link);
}

void PanelMusicServices::openMusicPlayer()
{
    // An application is found only when there is a platform, so the dereference holds. The flag is
    // true here, whereas connectMusic passes false to start the player behind this program.
    if (const auto application = musicApplication())
        m_musicPlatform->workspace.openApplication(*application, true);
}

void PanelMusicServices::openMusicDownload()
{
    if (m_musicSource == MusicSource::spotify)
        QDesktopServices::openUrl(spotifyDownload);
}

// ---- the music widget file ----

void PanelMusicServices::updateMusicWidget(const WidgetMusicSnapshot& record)
{
    if (!m_musicPlatform)
        return;
    const Date now = m_clock.now();
    // Compares with the last record handled here first, which spares reading the store and the
    // file on updates that bring nothing new.
    if (!record.differsFrom(m_lastMusicWidgetSnapshot, now))
        return;
    // The stored choice may be newer than the one in memory. A record for another source is
    // dropped, and so is one with a reading while music is off; a blank record for the chosen
    // source still gets through.
    if (const auto selection = m_musicPlatform->store.read<MusicSourceSelection>(Key::musicSourceSelection)) {
        if (record.sourceIdentifier != rawText(selection->source))
            return;
        if (!selection->enabled && record.reading)
            return;
    }
    // If the file already holds an equal record, there is no write and no widget reload, but the
    // record is still remembered below.
    if (record.differsFrom(WidgetMusicSnapshot::read(), now)) {
        try {
            record.write();
        } catch (const std::exception&) {
            return; // tried again at the next offer
        }
        MusicWidgetKinds::reload(m_musicPlatform->widgets);
    }
    m_lastMusicWidgetSnapshot = record;
}

} // namespace vesk
