#pragma once

#include "app/music/MusicSpectrum.h"
#include "app/panel/PanelAgendaServices.h"
#include "app/panel/PanelMusicServices.h"

#include <QObject>

#include <memory>
#include <optional>

namespace vesk {

class AudioHardware;

// The music and calendar service of every surface, one per program: one face over its music part,
// its agenda part and the program's live spectrum, under the names the surfaces call. Code that
// needs only one part may take it from `music()` or `agenda()`. Main thread only.
class PanelServices final : public QObject {
    Q_OBJECT

public:
    using Agenda = PanelAgendaServices::Platform;
    using MusicPlatform = PanelMusicServices::Platform;

    // What the live spectrum listens with.
    struct SpectrumPlatform {
        platform::clock::Clock& clock;
        AudioHardware& audio;
        platform::audio::ProcessTaps& taps;
        platform::executor::Executor& tapControl; // one serial worker
    };

    static constexpr double agendaInterval = PanelAgendaServices::interval;
    static constexpr double musicInterval = PanelMusicServices::musicInterval;
    static constexpr double noticeDelay = PanelMusicServices::noticeDelay;
    static constexpr double commandPoll = PanelMusicServices::commandPoll;
    static constexpr double commandDeadline = PanelMusicServices::commandDeadline;
    static constexpr double coverRetry = PanelMusicServices::coverRetry;
    static constexpr double launchWait = PanelMusicServices::launchWait;
    static constexpr qsizetype artworkLimit = PanelMusicServices::artworkLimit;
    static inline const QString enabledKey = PanelMusicServices::enabledKey;
    static inline const QString remainingTimeKey = MusicRemainingTime::key;

    // Without the spectrum's platform the spectrum finds no process to tap: unavailable. Without a
    // music platform music stays off.
    explicit PanelServices(Agenda agenda, std::optional<SpectrumPlatform> spectrum = std::nullopt,
        std::optional<MusicPlatform> music = std::nullopt, QObject* parent = nullptr);
    ~PanelServices() override;

    PanelMusicServices& music() const { return *m_music; }
    PanelAgendaServices& agenda() const { return *m_agenda; }
    // The program's one live spectrum, made with the services and kept for their life.
    MusicSpectrum& spectrum() const { return *m_spectrum; }

    // The throttled player read (when music is enabled) and then the throttled agenda read.
    void refresh();

    // ---- music ----
    void refreshConnectedMusic() { m_music->refreshConnectedMusic(); }
    MusicSource musicSource() const { return m_music->musicSource(); }
    MusicAccess musicAccess() const { return m_music->musicAccess(); }
    const NowPlaying& playback() const { return m_music->playback(); }
    bool musicBusy() const { return m_music->musicBusy(); }
    const std::optional<QString>& musicNotice() const { return m_music->musicNotice(); }
    bool musicEnabled() const { return m_music->musicEnabled(); }
    MusicAppearance musicAppearance(MusicSurface surface) const { return m_music->musicAppearance(surface); }
    void setMusicAppearance(const MusicAppearance& appearance, MusicSurface surface)
    {
        m_music->setMusicAppearance(appearance, surface);
    }
    std::optional<InstrumentReading> musicReading() const { return m_music->musicReading(); }
    std::optional<bool> musicPlaying() const { return m_music->musicPlaying(); }
    std::optional<WidgetPlaybackPosition> musicPosition() const { return m_music->musicPosition(); }
    std::optional<QByteArray> musicArtwork() const { return m_music->musicArtwork(); }
    std::optional<qint64> musicPID() const { return m_music->musicPID(); }
    bool musicSourceInstalled() const { return m_music->musicSourceInstalled(); }
    QString musicConnectionLabel() const { return m_music->musicConnectionLabel(); }
    QString musicHelp() const { return m_music->musicHelp(); }
    QString musicTitle(MusicSource source) const { return m_music->musicTitle(source); }
    std::optional<QString> musicApplication(MusicSource source) const { return m_music->musicApplication(source); }
    std::optional<QString> musicApplicationIcon(MusicSource source) const
    {
        return m_music->musicApplicationIcon(source);
    }
    void connectMusic() { m_music->connectMusic(); }
    void disconnectMusic() { m_music->disconnectMusic(); }
    void selectMusicSource(MusicSource source) { m_music->selectMusicSource(source); }
    void reloadDesktopMusicAppearance() { m_music->reloadDesktopMusicAppearance(); }
    void musicChangedExternally() { m_music->musicChangedExternally(); }
    bool playerNoticesWanted() const { return m_music->playerNoticesWanted(); }
    void setPlayerNoticesWanted(bool wanted) { m_music->setPlayerNoticesWanted(wanted); }
    bool applySelection(const MusicSourceSelection& selection) { return m_music->applySelection(selection); }
    void refreshMusic(bool force, bool ask, std::optional<qint64> pid) { m_music->refreshMusic(force, ask, pid); }
    void updateMusic(MusicAccess access, const NowPlaying& reading, bool publish)
    {
        m_music->updateMusic(access, reading, publish);
    }
    bool command(const PlaybackAction& action) { return m_music->command(action); }
    bool commandMusic(WidgetMusicAction action) { return m_music->commandMusic(action); }
    void commandFromWidget(WidgetMusicAction action, std::function<void(std::optional<VeskError>)> done)
    {
        m_music->commandFromWidget(action, std::move(done));
    }
    void copyMusicLink() { m_music->copyMusicLink(); }
    void copyMusicDetails() { m_music->copyMusicDetails(); }
    void findMusicAlbum() { m_music->findMusicAlbum(); }
    void openMusicPlayer() { m_music->openMusicPlayer(); }
    void openMusicDownload() { m_music->openMusicDownload(); }
    void updateMusicWidget(const WidgetMusicSnapshot& record) { m_music->updateMusicWidget(record); }
    // Whether the position controls show the time left rather than the length.
    bool remainingTime() const { return m_music->remainingTime().remaining(); }
    void setRemainingTime(bool remaining) { m_music->remainingTime().setRemaining(remaining); }

    // ---- agenda ----
    AgendaAccess agendaAccess() const { return m_agenda->access(); }
    const std::vector<AgendaEvent>& events() const { return m_agenda->events(); }
    Date selectedDay() const { return m_agenda->selectedDay(); }
    bool agendaBusy() const { return m_agenda->busy(); }
    const std::vector<AgendaEvent>& workAgenda() const { return m_agenda->workAgenda(); }
    std::optional<int> todayCount() const { return m_agenda->todayCount(); }
    std::optional<Date> todayDate() const { return m_agenda->todayDate(); }
    std::optional<InstrumentReading> calendarReading() const { return m_agenda->calendarReading(); }
    void requestAgenda() { m_agenda->request(); }
    void selectDay(Date day) { m_agenda->selectDay(day); }
    // The desktop has no privacy panes to open; the views offer no button that would call this.
    void openPrivacy(const QString& anchor) { Q_UNUSED(anchor) }

signals:
    // The parts' signals under the surfaces' names; see PanelMusicServices and PanelAgendaServices.
    void musicSourceChanged();
    void musicAccessChanged();
    void playbackChanged();
    void positionChanged();
    void musicUpdated(bool playing);
    void trackChanged(const NowPlaying& playback);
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

    // What the widgets show of music or the agenda may have changed.
    void widgetsStale();

private:
    void forwardSignals();
    void makeSpectrum(const std::optional<SpectrumPlatform>& spectrum, platform::clock::Clock& clock,
        platform::executor::Executor& executor);

    std::unique_ptr<PanelAgendaServices> m_agenda;
    std::unique_ptr<PanelMusicServices> m_music;
    struct NoSound;                     // what a spectrum without a platform listens with
    std::shared_ptr<NoSound> m_noSound; // shared: its deleter is made where the type is whole
    std::unique_ptr<MusicSpectrum> m_spectrum;
};

} // namespace vesk
