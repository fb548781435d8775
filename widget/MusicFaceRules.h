#pragma once

#include "app/intents/WidgetMusicAction.h"
#include "app/intents/WidgetSoundAction.h"
#include "app/shell/readings/AudioState.h"
#include "platform/ipc/Messages.h"

#include <QString>

#include <vector>

namespace vesk::MusicFaceRules {

// A detail that only repeats the playing state ("Playing", "Paused", "No track playing" or
// nothing), which the music faces leave out.
bool isStatusWord(const QString& detail);

// One transport button of the music faces.
struct Transport {
    WidgetMusicAction action;
    QString symbol;
    QString label;

    bool operator==(const Transport&) const = default;
};
// The transport row from left to right; the ±10 s buttons only where the face can seek.
std::vector<Transport> transport(bool playing, bool seeks);

// One volume button of the music faces, enabled only where the sound intent can do it.
struct Volume {
    WidgetSoundAction action;
    QString symbol;
    QString label;
    bool enabled = false;

    bool operator==(const Volume&) const = default;
};
// Lower, mute and raise; `mutedSymbol` and `unmutedSymbol` are the mute button's two glyphs.
std::vector<Volume> volume(const AudioState& sound, const QString& mutedSymbol, const QString& unmutedSymbol);

platform::ipc::IntentRequest musicIntent(WidgetMusicAction action);
platform::ipc::IntentRequest soundIntent(WidgetSoundAction action);

} // namespace vesk::MusicFaceRules
