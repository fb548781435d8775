/*
 * Carries one music action from a widget button to the context's controlMusic function. args and
 * fromArgs move the action through JSON, and perform binds it to controlMusic before handing the
 * result to performMainProgramWork.
 */
#include "app/intents/WidgetMusicIntent.h"

namespace vesk {

using namespace platform::intents;

const IntentDeclaration& WidgetMusicIntent::declaration()
{
    static const IntentDeclaration declaration = [] {
        auto declaration = mainProgramIntent(name, QStringLiteral("Control Music"));
        declaration.parameter =
            IntentParameter::of<WidgetMusicAction>(QStringLiteral("action"), QStringLiteral("Action"));
        declaration.audioPlayback = true;
        return declaration;
    }();
    return declaration;
}

json::Object WidgetMusicIntent::args() const
{
    json::Object args = json::Object::object();
    json::put(args, "action", action);
    return args;
}

WidgetMusicIntent WidgetMusicIntent::fromArgs(const json::Object& args)
{
    return WidgetMusicIntent(json::req<WidgetMusicAction>(args, "action"));
}

void WidgetMusicIntent::perform(const WidgetIntentContext& context, IntentCompletion done) const
{
    // Where the work cannot be done the action is not looked at.
    std::function<void(IntentCompletion)> work;
    // The wrapper is made only when there is something to call. A wrapper around an empty function
    // would itself not be empty, and performMainProgramWork would no longer give the refusal.
    if (context.work.controlMusic)
        work = [action = action, controlMusic = context.work.controlMusic](IntentCompletion finish) {
            // Checked inside the work, so the error for a missing action also arrives after the
            // end hook.
            if (!action)
                throw missingParameter(declaration().parameter->title);
            controlMusic(*action, std::move(finish));
        };
    performMainProgramWork(context, std::move(work), refusal, std::move(done));
}

} // namespace vesk
