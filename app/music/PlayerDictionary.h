#pragma once

#include "app/music/MusicRepeatMode.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>

namespace vesk {

// The property codes of one player for shuffle, repeat and the track link.
struct PlayerDictionary {
    std::optional<QString> shuffle;
    std::optional<QString> repeatProperty;
    std::map<MusicRepeatMode, QString> repeatValues; // empty when the repeat property is a Bool
    std::optional<QString> trackURL;

    // Music's fixed codes.
    static const PlayerDictionary& appleMusic();
    // Spotify's: its player ships no scripting definition here, so the codes name the MPRIS
    // properties themselves; repeat is a Bool.
    static const PlayerDictionary& spotify();

    // The codes a scripting definition declares; the empty dictionary when the document is
    // malformed, declares entities or refers to one that is not predefined. Nothing outside the
    // bytes is read.
    static PlayerDictionary fromDefinition(const QByteArray& data);

    bool operator==(const PlayerDictionary&) const = default;
};

} // namespace vesk
