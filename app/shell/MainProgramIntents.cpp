/*
 * Packs the model's widget work into three callbacks, gives them to the intent registry, and lets
 * the registry answer on the program's socket.
 */
#include "app/shell/MainProgramIntents.h"

#include "app/shell/VeskModel.h"
#include "app/intents/EmptyTrashWidget.h"
#include "app/intents/ScanCacheWidget.h"
#include "app/intents/WidgetIntents.h"
#include "app/intents/WidgetMusicIntent.h"
#include "app/storage/CacheCleanup.h"
#include "platform/intents/IntentRegistry.h"

#include <QPointer>

namespace vesk {

MainProgramIntentWork mainProgramIntentWork(VeskModel& model)
{
    // The callbacks can outlive the model. QPointer turns null when the model is destroyed, so a
    // late intent is refused instead of touching a dead object.
    const QPointer<VeskModel> target(&model);
    MainProgramIntentWork work;
    work.controlMusic = [target](WidgetMusicAction action, IntentCompletion done) {
        // A refusal is thrown and `done` is not called; otherwise `done` moves on to the model.
        if (!target)
            throw VeskError(WidgetMusicIntent::refusal);
        target->controlMusicFromWidget(action, std::move(done));
    };
    work.scanCache = [target](IntentCompletion done) {
        if (!target)
            throw VeskError(ScanCacheWidget::refusal);
        target->cacheCleanup().scan(std::move(done));
    };
    work.emptyTrash = [target](IntentCompletion done) {
        if (!target)
            throw VeskError(EmptyTrashWidget::refusal);
        target->cacheCleanup().emptyTrash(std::move(done));
    };
    return work;
}

void serveWidgetIntents(platform::ipc::LocalServer& server, platform::intents::IntentRegistry& registry,
    VeskModel& model, AudioHardware& audio, platform::widgets::WidgetCenter& widgets,
    const WidgetBackgroundExecution& execution)
{
    // Registration comes first, so the registry already knows its intents when it begins to serve.
    registerWidgetIntents(registry, {audio, widgets, execution, mainProgramIntentWork(model)});
    registry.serve(server);
}

} // namespace vesk
