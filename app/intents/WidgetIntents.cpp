/*
 * Registers the widget intents, each with its declaration and a handler that builds the intent and
 * performs it. The handlers share one constant context, which stays alive as long as any of them
 * does.
 */
#include "app/intents/WidgetIntents.h"

#include "app/intents/EmptyTrashWidget.h"
#include "app/intents/RefreshPerformanceWidget.h"
#include "app/intents/ScanCacheWidget.h"
#include "app/intents/WidgetMusicIntent.h"
#include "app/intents/WidgetSoundIntent.h"
#include "platform/intents/IntentRegistry.h"

#include <memory>

namespace vesk {

namespace {

template <typename Intent>
void add(platform::intents::IntentRegistry& registry, const std::shared_ptr<const WidgetIntentContext>& context)
{
    registry.add(Intent::declaration(), [context](const json::Object& args, IntentCompletion done) {
        // The choice is made at compile time: an intent type with a fromArgs is built from the
        // arguments, and one without, such as ScanCacheWidget, is default-constructed and the
        // arguments are ignored. The intent is a temporary, so work that finishes later must hold
        // copies of what it needs.
        if constexpr (requires { Intent::fromArgs(args); })
            Intent::fromArgs(args).perform(*context, std::move(done));
        else
            Intent().perform(*context, std::move(done));
    });
}

} // namespace

void registerWidgetIntents(platform::intents::IntentRegistry& registry, WidgetIntentContext context)
{
    const auto shared = std::make_shared<const WidgetIntentContext>(std::move(context));
    add<RefreshPerformanceWidget>(registry, shared);
    add<ScanCacheWidget>(registry, shared);
    add<EmptyTrashWidget>(registry, shared);
    add<WidgetMusicIntent>(registry, shared);
    add<WidgetSoundIntent>(registry, shared);
}

} // namespace vesk
