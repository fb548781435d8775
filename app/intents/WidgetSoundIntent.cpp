/*
 * Carries out a press on a widget's volume or mute button on the current sound output. The action
 * travels as JSON under one key: args() writes it and fromArgs() reads it back. perform() hands
 * its work to performBetweenHooks(), and inside it the order is fixed: read the state, change one
 * control, reload the widgets, then call the completion.
 */
#include "app/intents/WidgetSoundIntent.h"

#include "app/intents/WidgetBackgroundExecution.h"
#include "app/shell/readings/AudioHardware.h"
#include "app/shell/readings/MusicWidgetKinds.h"
#include "app/shell/readings/WidgetKinds.h"
#include "platform/widgets/WidgetCenter.h"

namespace vesk {

using namespace platform::intents;

const IntentDeclaration& WidgetSoundIntent::declaration()
{
    static const IntentDeclaration declaration{
        .name = name,
        .title = QStringLiteral("Control Sound Output"),
        .description = std::nullopt,
        .parameter = IntentParameter::of<WidgetSoundAction>(QStringLiteral("action"), QStringLiteral("Action")),
        .isDiscoverable = false,
        .openAppWhenRun = false,
        .supportedModes = SupportedModes::background,
    };
    return declaration;
}

json::Object WidgetSoundIntent::args() const
{
    json::Object args = json::Object::object();
    json::put(args, "action", action);
    return args;
}

WidgetSoundIntent WidgetSoundIntent::fromArgs(const json::Object& args)
{
    return WidgetSoundIntent(json::req<WidgetSoundAction>(args, "action"));
}

void WidgetSoundIntent::perform(const WidgetIntentContext& context, IntentCompletion done) const
{
    const auto action = this->action;
    auto& audio = context.audio;
    auto& widgets = context.widgets;
    // The body copies the action but refers to audio and widgets, so those two must outlive it,
    // while this intent need not.
    performBetweenHooks(
        context.execution,
        [action, &audio, &widgets](const IntentCompletion& finish) {
            if (!action)
                throw missingParameter(declaration().parameter->title);
            // Outputs are not listed: only the current device matters here.
            const AudioState state = audio.readState({});
            if (!state.current)
                throw VeskError(noOutput);
            // An action with a step changes the volume; one without a step toggles the mute.
            if (const auto step = volumeStep(*action)) {
                if (!state.volume || !state.adjustable)
                    throw VeskError(noVolume);
                // The layer clamps to 0...1; the mute stays as it is.
                audio.setVolume(*state.volume + *step, *state.current);
            } else {
                if (!state.muteAdjustable || !state.muted)
                    throw VeskError(noMute);
                audio.setMute(!*state.muted, *state.current);
            }
            // Reloaded after the change, so that the widgets are not redrawn from the old state. A
            // throw above skips both the reloads and finish.
            widgets.reloadTimelines(WidgetKinds::of(Module::audio));
            widgets.reloadTimelines(WidgetKinds::of(Module::overview));
            MusicWidgetKinds::reload(widgets);
            finish(std::nullopt);
        },
        std::move(done));
}

} // namespace vesk
