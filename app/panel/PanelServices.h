#pragma once

#include "app/panel/AgendaEvent.h"
#include "app/music/MusicAppearance.h"
#include "app/music/MusicLink.h"
#include "app/music/MusicSpectrum.h"
#include "app/panel/MusicSourceSelection.h"
#include "platform/clock/Clock.h"
#include "shared/WidgetMusicSnapshot.h"
#include "app/intents/WidgetMusicAction.h"
#include "shared/CalendarContext.h"
#include "shared/Date.h"
#include "shared/InstrumentReading.h"
#include "shared/VeskError.h"
#include "shared/WidgetPlaybackPosition.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

namespace platform::calendar {
class EventStore;
}
namespace platform::clock {
class Clock;
}
namespace platform::executor {
class Executor;
}
namespace platform::defaults {
class Defaults;
}
namespace platform::widgets {
class WidgetCenter;
}
namespace platform::workspace {
class Workspace;
}

namespace vesk {

class CalendarLink;
class DesktopMusicStore;
struct AgendaReading;

// The music and calendar service of every surface, one per program.
class PanelServices final : public QObject {
    Q_OBJECT

public:
    // What the agenda reads with. Without a store the calendar is unavailable.
    struct Agenda {
        platform::clock::Clock& clock;
        platform::executor::Executor& executor;
        platform::calendar::EventStore* store = nullptr;
        std::function<CalendarContext()> calendar = &CalendarContext::current;
    };

    static constexpr double agendaInterval = 20; // seconds between unforced agenda reads

    // What the live spectrum listens with.
    struct SpectrumPlatform {
        platform::clock::Clock& clock;
        AudioHardware& audio;
        platform::audio::ProcessTaps& taps;
        platform::executor::Executor& tapControl; // one serial worker
    };

    // What music is read and kept with. The clock is the agenda's.
    struct MusicPlatform {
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

    // Without the spectrum's platform the spectrum finds no process to tap: unavailable. Without a
    // music platform music stays off.
    explicit PanelServices(Agenda agenda, std::optional<SpectrumPlatform> spectrum = std::nullopt,
        std::optional<MusicPlatform> music = std::nullopt, QObject* parent = nullptr);
    ~PanelServices() override;

    // The program's one live spectrum, made with the services and kept for their life.
    MusicSpectrum& spectrum() const { return *m_spectrum; }

    // The throttled player read (when music is enabled) and then the throttled agenda read.
    void refresh();
    // The music half of `refresh` alone.
    void refreshConnectedMusic();

    // ---- music (main thread) ----
    static constexpr double musicInterval = 2.5;      // seconds between unforced player reads
    static constexpr double noticeDelay = 0.3;        // a change notice's wait before its read
    static constexpr double commandPoll = 0.18;       // between the reads that confirm a command
    static constexpr double commandDeadline = 2;      // after the first of them
    static constexpr double coverRetry = 60;          // a failed cover is tried again after this
    static constexpr double launchWait = 10;          // for a started player to appear on the bus
    static constexpr qsizetype artworkLimit = 131072; // bytes handed to other surfaces
    static inline const QString enabledKey = QStringLiteral("vesk-music-enabled"); // older, read only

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
    QString musicTitle(MusicSource source) const;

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

    // Whether the selection differed and was applied.
    bool applySelection(const MusicSourceSelection& selection);
    void refreshMusic(bool force, bool ask, std::optional<qint64> pid);
    void updateMusic(MusicAccess access, const NowPlaying& reading, bool publish);

    // Sends the action and reads the player until it shows or the deadline passes; false when refused.
    bool command(const PlaybackAction& action);
    bool commandMusic(WidgetMusicAction action);
    void copyMusicLink();
    void copyMusicDetails();
    void findMusicAlbum();
    void openMusicPlayer();
    void openMusicDownload();
    // Writes the music widget file when the record is new to both this program and the file.
    void updateMusicWidget(const WidgetMusicSnapshot& record);

    // Whether the position controls show the time left rather than the length; one setting for
    // every control of the program, kept in its settings when music has them.
    static inline const QString remainingTimeKey = QStringLiteral("vesk-music-remaining-time");
    bool remainingTime() const;
    void setRemainingTime(bool remaining);

    // ---- agenda (main thread) ----
    AgendaAccess agendaAccess() const { return m_agendaAccess; }
    const std::vector<AgendaEvent>& events() const { return m_events; }
    Date selectedDay() const { return m_selectedDay; }
    bool agendaBusy() const { return m_agendaBusy; }
    const std::vector<AgendaEvent>& workAgenda() const { return m_workAgenda; }
    std::optional<int> todayCount() const { return m_todayCount; }
    std::optional<Date> todayDate() const { return m_todayDate; }
    std::optional<InstrumentReading> calendarReading() const;
    // Asks for calendar access, then reads the agenda again.
    void requestAgenda();
    // Shows the events of the day that contains `day`.
    void selectDay(Date day);
    // The desktop has no privacy panes to open; the views offer no button that would call this.
    void openPrivacy(const QString& anchor);

    // Performs a widget's music button on the player; `done` gets the error for the intent, or
    // nothing on success. Always answers on the main thread.
    void commandFromWidget(WidgetMusicAction action, std::function<void(std::optional<VeskError>)> done);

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
    // What the widgets show of music or the agenda may have changed.
    void widgetsStale();
    void musicBusyChanged();
    void musicNoticeChanged();
    void notchMusicAppearanceChanged();
    void desktopMusicAppearanceChanged();
    void remainingTimeChanged();

    void agendaAccessChanged();
    void eventsChanged();
    void selectedDayChanged();
    void agendaBusyChanged();
    void workAgendaChanged();
    void todayCountChanged();
    void todayDateChanged();

private:
    void refreshAgenda(bool force);
    void applyAgenda(Date today, const AgendaReading& reading);
    void updateAgendaBusy();

    void makeSpectrum(const std::optional<SpectrumPlatform>& spectrum, platform::executor::Executor& executor);
    // The source's player process for the spectrum, as the players area last saw it.
    std::optional<MusicSpectrum::Player> spectrumPlayer(MusicSource source) const;

    struct NoSound;                     // what a spectrum without a platform listens with
    std::shared_ptr<NoSound> m_noSound; // shared: its deleter is made where the type is whole
    std::unique_ptr<MusicSpectrum> m_spectrum;

    platform::clock::Clock& m_clock;
    platform::executor::Executor& m_executor;

    // ---- music ----
    void startMusic(std::optional<MusicPlatform> music, platform::executor::Executor& executor);
    void followRemainingTime();
    void scheduleNoticeRead();
    void setMusicBusy(bool busy);
    void setMusicNotice(std::optional<QString> notice);
    // Which application the source is, when one is installed.
    std::optional<QString> musicApplication() const;
    std::optional<QString> musicApplication(MusicSource source) const;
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

    std::optional<MusicPlatform> m_musicPlatform;
    std::unique_ptr<MusicLink> m_link;
    std::unique_ptr<QObject> m_network; // the cover downloads' access manager
    MusicAppearance m_notchMusicAppearance;
    MusicAppearance m_desktopMusicAppearance;
    bool m_remainingTime = true; // without settings
    MusicSource m_musicSource = MusicSource::appleMusic;
    MusicAccess m_musicAccess = MusicAccess::notConnected;
    NowPlaying m_playback;
    bool m_musicBusy = false;
    std::optional<QString> m_musicNotice;
    platform::clock::Handle m_externalRefresh;
    bool m_musicEnabled = false;
    bool m_playerNoticesWanted = false;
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
    std::function<CalendarContext()> m_currentCalendar;
    std::shared_ptr<CalendarLink> m_calendar;
    AgendaAccess m_agendaAccess = AgendaAccess::needsConsent;
    std::vector<AgendaEvent> m_events;
    Date m_selectedDay;
    bool m_agendaBusy = false;      // an access request, or the first read, is running
    bool m_agendaRequest = false;   // an access request is running
    bool m_agendaFirstRead = false; // the first read is running: the access is not known yet
    bool m_agendaRead = false;      // a read has answered
    std::vector<AgendaEvent> m_workAgenda;
    std::optional<int> m_todayCount;
    std::optional<Date> m_todayDate;
    std::optional<std::stop_source> m_agendaTask;
    std::optional<Date> m_lastAgendaRefresh; // none: the distant past
    std::stop_source m_lifetime;             // stops the access request when the services go
};

} // namespace vesk
