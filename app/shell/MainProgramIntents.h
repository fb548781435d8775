#pragma once

#include "app/intents/WidgetIntentContext.h"

namespace platform::intents {
class IntentRegistry;
}
namespace platform::ipc {
class LocalServer;
}

namespace vesk {

class VeskModel;

// The main program's work for the intents that need its shared model: the model's music action
// from a widget and its cache cleanup's scan and Empty Trash. Refuses once the model is gone.
MainProgramIntentWork mainProgramIntentWork(VeskModel& model);

// Registers the five widget intents of the main program, performed on `model` between the hooks of
// `execution`, and answers the intent requests of the program's socket from them.
void serveWidgetIntents(platform::ipc::LocalServer& server, platform::intents::IntentRegistry& registry,
    VeskModel& model, AudioHardware& audio, platform::widgets::WidgetCenter& widgets,
    const WidgetBackgroundExecution& execution);

} // namespace vesk
