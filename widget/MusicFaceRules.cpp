/*
 * Decides what the music faces' buttons show and which intent request an action becomes, apart
 * from any drawing. `transport` and `volume` build rows of plain values from the state passed in,
 * and the action in a row's entry is what `musicIntent` or `soundIntent` takes. Nothing is kept
 * between calls, so a changed state needs new rows.
 */
#include "widget/MusicFaceRules.h"

#include "app/intents/WidgetMusicIntent.h"
#include "app/intents/WidgetSoundIntent.h"
#include "widget/SoundWidgetControls.h"

namespace vesk::MusicFaceRules {

// Matches whole strings with case, so a detail that merely contains "Playing" does not count.
bool isStatusWord(const QString& detail)
{
    return detail.isEmpty() || detail == QLatin1String("Playing") || detail == QLatin1String("Paused")
        || detail == QLatin1String("No track playing");
}

std::vector<Transport> transport(bool playing, bool seeks)
{
    std::vector<Transport> row;
    if (seeks)
        row.push_back({WidgetMusicAction::backTen, QStringLiteral("gobackward.10"), QStringLiteral("Back 10 Seconds")});
    row.push_back({WidgetMusicAction::previous, QStringLiteral("backward.end.fill"), QStringLiteral("Previous Track")});
    // Symbol and label name what a press will do, not the present state: a playing track gets the
    // pause button.
    row.push_back({WidgetMusicAction::toggle, playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"),
        playing ? QStringLiteral("Pause Music") : QStringLiteral("Play Music")});
    row.push_back({WidgetMusicAction::next, QStringLiteral("forward.end.fill"), QStringLiteral("Next Track")});
    if (seeks)
        row.push_back(
            {WidgetMusicAction::forwardTen, QStringLiteral("goforward.10"), QStringLiteral("Forward 10 Seconds")});
    return row;
}

std::vector<Volume> volume(const AudioState& sound, const QString& mutedSymbol, const QString& unmutedSymbol)
{
    // An unknown mute state counts as not muted, so the button offers "Mute Output"; whether it is
    // enabled is decided apart from that.
    const bool muted = sound.muted.value_or(false);
    return {
        {WidgetSoundAction::lower, QStringLiteral("minus"), QStringLiteral("Lower Volume"), sound.adjustable},
        {WidgetSoundAction::mute, muted ? mutedSymbol : unmutedSymbol,
            muted ? QStringLiteral("Unmute Output") : QStringLiteral("Mute Output"),
            SoundWidgetControls::muteEnabled(sound)},
        {WidgetSoundAction::raise, QStringLiteral("plus"), QStringLiteral("Raise Volume"), sound.adjustable},
    };
}

platform::ipc::IntentRequest musicIntent(WidgetMusicAction action)
{
    return {WidgetMusicIntent::name, WidgetMusicIntent(action).args()};
}

platform::ipc::IntentRequest soundIntent(WidgetSoundAction action)
{
    return {WidgetSoundIntent::name, WidgetSoundIntent(action).args()};
}

} // namespace vesk::MusicFaceRules
