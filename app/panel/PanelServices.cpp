/*
 * Builds the music part, the agenda part and the live spectrum, and passes the parts' signals on
 * under this object's own names. The music part runs on the clock and executor of the agenda
 * platform. The spectrum comes last because it asks the music part which player to listen to.
 * Without a spectrum platform it gets simulated audio, so callers of `spectrum()` need no null
 * check.
 */
#include "app/panel/PanelServices.h"

#include "app/shell/readings/AudioHardware.h"
#include "platform/audio/SimulatedAudio.h"
#include "platform/audio/SimulatedProcessTaps.h"
#include "platform/executor/Executor.h"

namespace vesk {

// `hardware` is built on `audio`, so `audio` must stay declared first: it is then constructed
// earlier and destroyed later.
struct PanelServices::NoSound {
    platform::audio::SimulatedAudio audio;
    AudioHardware hardware{audio};
    platform::audio::SimulatedProcessTaps taps;
};

PanelServices::PanelServices(
    Agenda agenda, std::optional<SpectrumPlatform> spectrum, std::optional<MusicPlatform> music, QObject* parent)
    : QObject(parent)
{
    // Both references are taken before `agenda` is moved into its part, as it should not be read
    // after that.
    platform::clock::Clock& clock = agenda.clock;
    platform::executor::Executor& executor = agenda.executor;
    m_agenda = std::make_unique<PanelAgendaServices>(std::move(agenda));
    m_music = std::make_unique<PanelMusicServices>(clock, executor, std::move(music));
    // Both steps read `m_music`, and forwarding also reads `m_agenda`, so they can only follow the
    // two parts.
    makeSpectrum(spectrum, clock, executor);
    forwardSignals();
}

// Members are destroyed in reverse order of declaration: the spectrum goes first, while the
// NoSound it may listen with and the music part its player callback points to still exist.
PanelServices::~PanelServices() = default;

void PanelServices::refresh()
{
    m_music->refreshConnectedMusic();
    m_agenda->refresh(false);
}

// Connects signal to signal, so arguments such as the playing flag pass through unchanged. Both
// parts feed the one `widgetsStale`, and a receiver cannot tell which of them caused it.
void PanelServices::forwardSignals()
{
    using M = PanelMusicServices;
    PanelMusicServices* music = m_music.get();
    connect(music, &M::musicSourceChanged, this, &PanelServices::musicSourceChanged);
    connect(music, &M::musicAccessChanged, this, &PanelServices::musicAccessChanged);
    connect(music, &M::playbackChanged, this, &PanelServices::playbackChanged);
    connect(music, &M::positionChanged, this, &PanelServices::positionChanged);
    connect(music, &M::musicUpdated, this, &PanelServices::musicUpdated);
    connect(music, &M::trackChanged, this, &PanelServices::trackChanged);
    connect(music, &M::musicBusyChanged, this, &PanelServices::musicBusyChanged);
    connect(music, &M::musicNoticeChanged, this, &PanelServices::musicNoticeChanged);
    connect(music, &M::notchMusicAppearanceChanged, this, &PanelServices::notchMusicAppearanceChanged);
    connect(music, &M::desktopMusicAppearanceChanged, this, &PanelServices::desktopMusicAppearanceChanged);
    connect(music, &M::widgetsStale, this, &PanelServices::widgetsStale);
    connect(&music->remainingTime(), &MusicRemainingTime::changed, this, &PanelServices::remainingTimeChanged);

    using A = PanelAgendaServices;
    PanelAgendaServices* agenda = m_agenda.get();
    connect(agenda, &A::accessChanged, this, &PanelServices::agendaAccessChanged);
    connect(agenda, &A::eventsChanged, this, &PanelServices::eventsChanged);
    connect(agenda, &A::selectedDayChanged, this, &PanelServices::selectedDayChanged);
    connect(agenda, &A::busyChanged, this, &PanelServices::agendaBusyChanged);
    connect(agenda, &A::workAgendaChanged, this, &PanelServices::workAgendaChanged);
    connect(agenda, &A::todayCountChanged, this, &PanelServices::todayCountChanged);
    connect(agenda, &A::todayDateChanged, this, &PanelServices::todayDateChanged);
    connect(agenda, &A::widgetsStale, this, &PanelServices::widgetsStale);
}

void PanelServices::makeSpectrum(const std::optional<SpectrumPlatform>& spectrum, platform::clock::Clock& clock,
    platform::executor::Executor& executor)
{
    // The lambda holds a plain pointer to the music part, so the spectrum must not outlive
    // `m_music`.
    auto player = [music = m_music.get()](MusicSource source) { return music->spectrumPlayer(source); };
    if (spectrum) {
        m_spectrum = std::make_unique<MusicSpectrum>(
            MusicSpectrum::Platform{spectrum->clock, spectrum->audio, spectrum->taps, spectrum->tapControl, player});
    } else {
        // Stored in a member because the spectrum is handed its hardware and taps and needs them
        // for as long as it lives.
        m_noSound = std::make_shared<NoSound>();
        m_spectrum = std::make_unique<MusicSpectrum>(
            MusicSpectrum::Platform{clock, m_noSound->hardware, m_noSound->taps, executor, player});
    }
}

} // namespace vesk
