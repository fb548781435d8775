#pragma once

#include "app/music/MusicAppearance.h"
#include "app/music/MusicLink.h"
#include "app/music/MusicSpectrum.h"
#include "app/intents/WidgetMusicAction.h"
#include "app/panel/MusicRemainingTime.h"
#include "app/panel/MusicSourceSelection.h"
#include "platform/clock/Clock.h"
#include "shared/Date.h"
#include "shared/InstrumentReading.h"
#include "shared/VeskError.h"
#include "shared/WidgetMusicSnapshot.h"
#include "shared/WidgetPlaybackPosition.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform::defaults {
class Defaults;
}
namespace platform::executor {
class Executor;
}
namespace platform::widgets {
class WidgetCenter;
}
namespace platform::workspace {
class Workspace;
}

namespace vesk {

class DesktopMusicStore;

// The panel services' music: the chosen player, the connection to it, its playback read at most
// every `musicInterval` seconds unless forced, the commands sent to it and the music widget file.
// Without a platform music stays off. Main thread only.
class PanelMusicServices final : public QObject {
    Q_OBJECT

public:
    // What music is read and kept with.
    struct Platform {
        platform::players::Players& players;
        platform::workspace::Workspace& workspace;
        platform::defaults::Defaults& defaults;
        DesktopMusicStore& store;
        platform::widgets::WidgetCenter& widgets;
        platform::executor::Executor& actor; // the player link's one worker
        bool isPlayer = false;               // the Live Music helper runs these services
        MusicLink::Exchange exchange = {};   // tests: every player event goes here
        // Downloads a cover; none: Spotify's image hosts over the network.
        std::function<void(const QUrl&, std::function<void(std::optional<QByteArray>)>)> loadCover = {};
    };

    static constexpr double musicInterval = 2.5;      // seconds between unforced player reads
    static constexpr double noticeDelay = 0.3;        // a change notice's wait before its read
    static constexpr double commandPoll = 0.18;       // between the reads that confirm a command
    static constexpr double commandDeadline = 2;      // after the first of them
    static constexpr double coverRetry = 60;          // a failed cover is tried again after this
    static constexpr double launchWait = 10;          // for a started player to appear on the bus
    static constexpr qsizetype artworkLimit = 131072; // bytes handed to other surfaces
    static inline const QString enabledKey = QStringLiteral("vesk-music-enabled"); // older, read only

    PanelMusicServices(platform::clock::Clock& clock, platform::executor::Executor& executor,
        std::optional<Platform> music, QObject* parent = nullptr);
    ~PanelMusicServices() override;

    MusicSource musicSource() const { return m_musicSource; }
    MusicAccess musicAccess() const { return m_musicAccess; }
    const NowPlaying& playback() const { return m_playback; }
    bool musicBusy() const { return m_musicBusy; }
    const std::optional<QString>& musicNotice() const { return m_musicNotice; }
    bool musicEnabled() const { return m_musicEnabled; }
    MusicAppearance musicAppearance(MusicSurface surface) const;
    void setMusicAppearance(const MusicAppearance& appearance, MusicSurface surface);

    // Absent unless connected.
    std::optional<InstrumentReading> musicReading() const;
    std::optional<bool> musicPlaying() const;
    std::optional<WidgetPlaybackPosition> musicPosition() const;
    std::optional<QByteArray> musicArtwork() const;

    std::optional<qint64> musicPID() const;
    // Asked of the desktop on every read.
    bool musicSourceInstalled() const;
    QString musicConnectionLabel() const;
    QString musicHelp() const;
    // How texts name the source's player: Spotify, or the desktop's music player by the name its
    // desktop entry gives ("Rhythmbox"), "your music player" while none is installed.
    // The desktop player's entry name as the entry writes it ("mpv Media Player"), a named
    // player's own name, or `unnamedPlayer`.
    QString musicTitle(MusicSource source) const;
    // The installed application that is the source's player (a desktop-file id), and the icon its
    // desktop entry names (a theme icon's name or an image file's path); absent while none is.
    std::optional<QString> musicApplication(MusicSource source) const;
    std::optional<QString> musicApplicationIcon(MusicSource source) const;
    static inline const QString unnamedPlayer = QStringLiteral("your music player");
    // The source's player process for the spectrum, as the players area last saw it.
    std::optional<MusicSpectrum::Player> spectrumPlayer(MusicSource source) const;

    // The throttled player read, when music is enabled.
    void refreshConnectedMusic();
    // Switches music on for the chosen player, starting it behind this program when needed.
    void connectMusic();
    void disconnectMusic();
    void selectMusicSource(MusicSource source);
    // The other program may have changed the store: follows the desktop look and the selection.
    void reloadDesktopMusicAppearance();
    // A change notice of the chosen player: one forced read after a short wait.
    void musicChangedExternally();
    // Whether a surface shows what the chosen player's change notices would bring; while it does,
    // each notice of the player leads to `musicChangedExternally`. Off until a surface says so.
    bool playerNoticesWanted() const { return m_playerNoticesWanted; }
    void setPlayerNoticesWanted(bool wanted) { m_playerNoticesWanted = wanted; }
    // Whether the Desktop Bar shows the player (its music or smart module). While it does, the
    // player's change notices are followed too, and the bar's metering reads only what they cannot
    // tell (`refreshMeteredMusic`).
    bool barFollowsPlayer() const { return m_barFollowsPlayer; }
    void setBarFollowsPlayer(bool follows) { m_barFollowsPlayer = follows; }
    // Whether the monitoring loop runs (the dashboard or the open notch panel shows the readings).
    // While it does, the player's change notices are followed, and the loop's reads are metered as
    // the bar's are.
    bool loopFollowsPlayer() const { return m_loopFollowsPlayer; }
    void setLoopFollowsPlayer(bool follows) { m_loopFollowsPlayer = follows; }
    // The metered read of the Desktop Bar and the monitoring loop: as `refreshConnectedMusic`, but
    // while either follows the player's notices, none for a connected player whose process is the one
    // read last. Its notices bring each change of track, state or position (the position moves on
    // from the reading), so a read would find nothing new; a player that quit or was replaced is read
    // at once.
    void refreshMeteredMusic();

    // Whether the selection differed and was applied.
    bool applySelection(const MusicSourceSelection& selection);
    void refreshMusic(bool force, bool ask, std::optional<qint64> pid);
    void updateMusic(MusicAccess access, const NowPlaying& reading, bool publish);

    // Sends the action and reads the player until it shows or the deadline passes; false when refused.
    bool command(const PlaybackAction& action);
    bool commandMusic(WidgetMusicAction action);
    // Performs a widget's music button on the player; `done` gets the error for the intent, or
    // nothing on success. Always answers on the main thread.
    void commandFromWidget(WidgetMusicAction action, std::function<void(std::optional<VeskError>)> done);
    void copyMusicLink();
    void copyMusicDetails();
    void findMusicAlbum();
    void openMusicPlayer();
    void openMusicDownload();
    // Writes the music widget file when the record is new to both this program and the file.
    void updateMusicWidget(const WidgetMusicSnapshot& record);

    // The position controls' choice between the time left and the track's length.
    MusicRemainingTime& remainingTime() { return m_remainingTime; }

signals:
    void musicSourceChanged();
    void musicAccessChanged();
    // What a user reads of the playback changed: the track, its state, its cover. A new position
    // sample alone announces only `positionChanged`.
    void playbackChanged();
    // The playback's position sample changed: the position shown follows it.
    void positionChanged();
    // After every music update, with whether music plays.
    void musicUpdated(bool playing);
    // The connected player plays another track (another title or artist).
    void trackChanged(const NowPlaying& playback);
    void musicBusyChanged();
    void musicNoticeChanged();
    void notchMusicAppearanceChanged();
    void desktopMusicAppearanceChanged();
    // What the widgets show of music changed.
    void widgetsStale();

private:
    void scheduleNoticeRead();
    void setMusicBusy(bool busy);
    void setMusicNotice(std::optional<QString> notice);
    // Which application the source is, when one is installed.
    std::optional<QString> musicApplication() const;
    void launchDidFinish(qint64 revision, std::optional<qint64> pid);
    void cancelMusicTask();
    void endMusicTask();
    // Runs `next` once no read or command runs.
    void whenMusicIdle(std::function<void()> next);
    void readAfterCommand(quint64 task, PlaybackAction action, NowPlaying before, qint64 pid, MusicSource source,
        std::optional<double> deadline);
    void startCover(const QUrl& url);
    void commandFailed(quint64 task, MusicSource source);
    void commandFromWidgetRefreshed(WidgetMusicAction action, std::function<void(std::optional<VeskError>)> done);

    platform::clock::Clock& m_clock;
    platform::executor::Executor& m_executor;
    std::optional<Platform> m_musicPlatform;
    MusicRemainingTime m_remainingTime; // follows the platform's settings: made after it
    std::unique_ptr<MusicLink> m_link;
    std::unique_ptr<QObject> m_network; // the cover downloads' access manager
    MusicAppearance m_notchMusicAppearance;
    MusicAppearance m_desktopMusicAppearance;
    MusicSource m_musicSource = MusicSource::appleMusic;
    MusicAccess m_musicAccess = MusicAccess::notConnected;
    NowPlaying m_playback;
    bool m_musicBusy = false;
    std::optional<QString> m_musicNotice;
    platform::clock::Handle m_externalRefresh;
    bool m_musicEnabled = false;
    bool m_playerNoticesWanted = false;
    bool m_barFollowsPlayer = false;
    bool m_loopFollowsPlayer = false;
    std::optional<qint64> m_readPID; // the process the last connected reading came from
    qint64 m_connectionRevision = 0;
    std::optional<quint64> m_coverTask;
    std::optional<QUrl> m_requestedCover;
    std::optional<QByteArray> m_cachedCover;
    std::optional<Date> m_coverAttempt; // none: the distant past
    std::optional<quint64> m_musicTask;
    platform::clock::Handle m_musicWait;    // the command task's pause between reads
    std::optional<Date> m_lastMusicRefresh; // none: the distant past
    std::optional<WidgetMusicSnapshot> m_lastMusicWidgetSnapshot;
    quint64 m_nextTask = 0;
    std::vector<std::function<void()>> m_idleWaiters;
    // A started player that has not shown on the bus yet.
    struct Launch {
        Launch(qint64 r, QMetaObject::Connection c, platform::clock::Handle t) : revision(r), players(c), timeout(t) {}
        Launch(const Launch&) = delete;
        Launch& operator=(const Launch&) = delete;
        ~Launch();
        qint64 revision;
        QMetaObject::Connection players;
        platform::clock::Handle timeout;
    };
    std::optional<Launch> m_launch;
};

} // namespace vesk
