#pragma once

#include "app/intents/WidgetIntentContext.h"

namespace platform::intents {
class IntentRegistry;
}

namespace vesk {

// Adds the five intents the widget buttons run to a program's registry, performed on `context`.
void registerWidgetIntents(platform::intents::IntentRegistry& registry, WidgetIntentContext context);

} // namespace vesk
