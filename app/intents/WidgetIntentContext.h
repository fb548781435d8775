#pragma once

#include "app/intents/WidgetMusicAction.h"
#include "platform/intents/IntentDeclaration.h"
#include "platform/intents/IntentRegistry.h"

#include <QString>

#include <functional>

class QObject;

namespace platform::ipc {
class RequestChannel;
}
namespace platform::widgets {
class WidgetCenter;
}

namespace vesk {

class AudioHardware;
class WidgetBackgroundExecution;

using IntentCompletion = platform::intents::IntentRegistry::Completion;

// The work of the intents that act on the main program's shared model: its music link, its
// authorised cache folder and its permission to empty the Trash. The main program sets these to
// its model's operations; other programs forward them to the running main program. Left empty,
// the intents refuse with the text that sends the user to the main program.
struct MainProgramIntentWork {
    std::function<void(WidgetMusicAction, IntentCompletion)> controlMusic;
    std::function<void(IntentCompletion)> scanCache;
    std::function<void(IntentCompletion)> emptyTrash;

    // Asks the main program over `channel` (which starts it when it does not run); when no main
    // program answers, the intent refuses as if the work were empty. Replies arrive only while
    // `context` lives.
    static MainProgramIntentWork forwarding(const platform::ipc::RequestChannel& channel, QObject* context);
};

// What the intents of one program act on. Everything referred to lives as long as the program.
struct WidgetIntentContext {
    AudioHardware& audio;
    platform::widgets::WidgetCenter& widgets;
    const WidgetBackgroundExecution& execution;
    MainProgramIntentWork work;
};

// Calls the begin hook, runs `work`, and calls the end hook exactly once when the work finishes or
// throws, before `done` learns the outcome.
void performBetweenHooks(const WidgetBackgroundExecution& execution, const std::function<void(IntentCompletion)>& work,
    IntentCompletion done);

// The perform of an intent whose work only the main program does: `work`, or when there is none
// here, the refusal that sends the user to the main program.
void performMainProgramWork(const WidgetIntentContext& context, std::function<void(IntentCompletion)> work,
    const QString& refusal, IntentCompletion done);

// The declaration of such an intent: background only, in the main program only, offered nowhere.
platform::intents::IntentDeclaration mainProgramIntent(QString name, QString title);

// The error of an intent performed without a value for its parameter.
VeskError missingParameter(const QString& title);

} // namespace vesk
