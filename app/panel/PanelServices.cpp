#include "app/panel/PanelServices.h"

#include "app/shell/readings/AudioHardware.h"
#include "platform/audio/SimulatedAudio.h"
#include "platform/audio/SimulatedProcessTaps.h"
#include "platform/players/Players.h"
#include "platform/executor/Executor.h"

namespace vesk {

struct PanelServices::NoSound {
    platform::audio::SimulatedAudio audio;
    AudioHardware hardware{audio};
    platform::audio::SimulatedProcessTaps taps;
};

void PanelServices::makeSpectrum(
    const std::optional<SpectrumPlatform>& spectrum, platform::executor::Executor& executor)
{
    auto player = [this](MusicSource source) { return spectrumPlayer(source); };
    if (spectrum) {
        m_spectrum = std::make_unique<MusicSpectrum>(
            MusicSpectrum::Platform{spectrum->clock, spectrum->audio, spectrum->taps, spectrum->tapControl, player});
    } else {
        m_noSound = std::make_shared<NoSound>();
        m_spectrum = std::make_unique<MusicSpectrum>(
            MusicSpectrum::Platform{m_clock, m_noSound->hardware, m_noSound->taps, executor, player});
    }
}

std::optional<MusicSpectrum::Player> PanelServices::spectrumPlayer(MusicSource source) const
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

} // namespace vesk
