#include "app/panel/PanelServices.h"

#include <QTimer>

namespace vesk {

void PanelServices::makeSpectrum(const SpectrumPlatform& spectrum)
{
    m_spectrum = std::make_unique<MusicSpectrum>(MusicSpectrum::Platform{spectrum.clock, spectrum.audio, spectrum.taps,
        spectrum.tapControl, [this](MusicSource source) { return spectrumPlayer(source); }});
}

std::optional<MusicSpectrum::Player> PanelServices::spectrumPlayer(MusicSource) const
{
    return std::nullopt;
}

void PanelServices::refresh()
{
    refreshConnectedMusic();
    refreshAgenda(false);
}

void PanelServices::refreshConnectedMusic()
{
    if (!musicEnabled())
        return;
}

QString PanelServices::playerTitle() const
{
    return QStringLiteral("Apple Music"); // the player chosen when none was chosen yet
}

void PanelServices::commandFromWidget(WidgetMusicAction, std::function<void(std::optional<VeskError>)> done)
{
    std::optional<VeskError> error;
    if (!musicEnabled())
        error = VeskError(QStringLiteral("Connect ") + playerTitle() + QStringLiteral(" in Tallowmere once."));
    QTimer::singleShot(0, this, [done = std::move(done), error] { done(error); });
}

} // namespace vesk
