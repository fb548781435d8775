#pragma once

#include "shared/Json.h"

#include <QString>

#include <array>
#include <utility>

namespace platform::defaults {
class Defaults;
}

namespace vesk {

// Where music is shown.
enum class MusicSurface { notch, desktop };

constexpr auto vesk_raw_names(MusicSurface)
{
    return std::array{std::pair{MusicSurface::notch, "notch"}, std::pair{MusicSurface::desktop, "desktop"}};
}

enum class MusicArtworkStyle { cover, fullCover, vinyl };

constexpr auto vesk_raw_names(MusicArtworkStyle)
{
    return std::array{
        std::pair{MusicArtworkStyle::cover, "cover"},
        std::pair{MusicArtworkStyle::fullCover, "fullCover"},
        std::pair{MusicArtworkStyle::vinyl, "vinyl"},
    };
}

enum class MusicSignalStyle { off, motion, spectrum };

constexpr auto vesk_raw_names(MusicSignalStyle)
{
    return std::array{
        std::pair{MusicSignalStyle::off, "off"},
        std::pair{MusicSignalStyle::motion, "motion"},
        std::pair{MusicSignalStyle::spectrum, "spectrum"},
    };
}

namespace Music {
inline constexpr std::array allArtworkStyles{
    MusicArtworkStyle::cover, MusicArtworkStyle::fullCover, MusicArtworkStyle::vinyl};
inline constexpr std::array allSignalStyles{
    MusicSignalStyle::off, MusicSignalStyle::motion, MusicSignalStyle::spectrum};
QString title(MusicArtworkStyle style);
QString title(MusicSignalStyle style);
} // namespace Music

// How music looks on one surface. Kept as JSON, a data value in the settings.
struct MusicAppearance {
    MusicArtworkStyle style = MusicArtworkStyle::cover;
    bool movesArtwork = false;
    bool showsWaveform = true;
    MusicSignalStyle signalStyle = MusicSignalStyle::motion;
    bool showsExtraControls = false;

    // The bar style in effect: `signalStyle` while the bars show, else off.
    MusicSignalStyle visualization() const;
    void setVisualization(MusicSignalStyle style);

    static QString settingsKey(MusicSurface surface);
    // The surface's stored record; the default one when there is none or it does not decode.
    static MusicAppearance load(const platform::defaults::Defaults& defaults, MusicSurface surface);
    void save(platform::defaults::Defaults& defaults, MusicSurface surface) const;

    bool operator==(const MusicAppearance&) const = default;

    void toJson(json::Object& obj) const;
    static MusicAppearance fromJson(const json::Object& obj);
};

} // namespace vesk
