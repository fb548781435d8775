#include "app/panel/PanelServices.h"

#include "app/shell/readings/AudioHardware.h"
#include "platform/audio/SimulatedAudio.h"
#include "platform/audio/SimulatedProcessTaps.h"
#include "platform/executor/Executor.h"

namespace vesk {

struct PanelServices::NoSound {
    platform::audio::SimulatedAudio audio;
    AudioHardware hardware{audio};
    platform::audio::SimulatedProcessTaps taps;
};

void PanelServices::makeSpectrum(const std::optional<SpectrumPlatform>& spectrum, platform::executor::Executor& executor)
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

std::optional<MusicSpectrum::Player> PanelServices::spectrumPlayer(MusicSource) const
{
    return std::nullopt;
}

} // namespace vesk
