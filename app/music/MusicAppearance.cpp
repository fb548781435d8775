/*
 * Names the music styles for display and keeps one look per surface in the settings. load() and
 * save() meet at the key from settingsKey(), and toJson() and fromJson() define the record stored
 * there. The flag showsWaveform and signalStyle together form one choice, which visualization()
 * reads and setVisualization() writes.
 */
#include "app/music/MusicAppearance.h"

#include "app/music/MusicLog.h"
#include "platform/defaults/Defaults.h"

namespace vesk {

namespace Music {

QString title(MusicArtworkStyle style)
{
    switch (style) {
    case MusicArtworkStyle::cover:
        return QStringLiteral("Cover");
    case MusicArtworkStyle::fullCover:
        return QStringLiteral("Full Cover");
    case MusicArtworkStyle::vinyl:
        break;
    }
    return QStringLiteral("Vinyl");
}

QString title(MusicSignalStyle style)
{
    switch (style) {
    case MusicSignalStyle::off:
        return QStringLiteral("Off");
    case MusicSignalStyle::motion:
        return QStringLiteral("Playback motion");
    case MusicSignalStyle::spectrum:
        break;
    }
    return QStringLiteral("Audio spectrum");
}

} // namespace Music

MusicSignalStyle MusicAppearance::visualization() const
{
    return showsWaveform ? signalStyle : MusicSignalStyle::off;
}

void MusicAppearance::setVisualization(MusicSignalStyle style)
{
    showsWaveform = style != MusicSignalStyle::off;
    // Choosing off stores motion beside the cleared flag. After spectrum and then off, setting
    // showsWaveform alone brings back motion, not spectrum.
    signalStyle = showsWaveform ? style : MusicSignalStyle::motion;
}

QString MusicAppearance::settingsKey(MusicSurface surface)
{
    return QStringLiteral("vesk-music-appearance-") + json::rawText(surface);
}

MusicAppearance MusicAppearance::load(const platform::defaults::Defaults& defaults, MusicSurface surface)
{
    const auto bytes = defaults.data(settingsKey(surface));
    if (!bytes)
        return {};
    return decode<MusicAppearance>(*bytes).value_or(MusicAppearance{});
}

void MusicAppearance::save(platform::defaults::Defaults& defaults, MusicSurface surface) const
{
    QByteArray bytes;
    try {
        bytes = encode(*this);
    } catch (const std::exception& error) {
        qCWarning(lcMusic) << "The music look could not be encoded:" << error.what();
        // Returning before setData() leaves the record stored earlier in place.
        return;
    }
    defaults.setData(settingsKey(surface), bytes);
}

void MusicAppearance::toJson(json::Object& obj) const
{
    // These keys are the stored format and must match those in fromJson(); a renamed key would
    // make old records fall back to the default for that field.
    json::put(obj, "style", style);
    json::put(obj, "movesArtwork", movesArtwork);
    json::put(obj, "showsWaveform", showsWaveform);
    json::put(obj, "signalStyle", signalStyle);
    json::put(obj, "showsExtraControls", showsExtraControls);
}

MusicAppearance MusicAppearance::fromJson(const json::Object& obj)
{
    // Starts from the defaults, and an absent key keeps its own: a record with only "style" loads
    // with showsWaveform true and signalStyle motion.
    MusicAppearance a;
    a.style = json::opt<MusicArtworkStyle>(obj, "style").value_or(a.style);
    a.movesArtwork = json::opt<bool>(obj, "movesArtwork").value_or(a.movesArtwork);
    a.showsWaveform = json::opt<bool>(obj, "showsWaveform").value_or(a.showsWaveform);
    a.signalStyle = json::opt<MusicSignalStyle>(obj, "signalStyle").value_or(a.signalStyle);
    a.showsExtraControls = json::opt<bool>(obj, "showsExtraControls").value_or(a.showsExtraControls);
    return a;
}

} // namespace vesk
