/*
 * Asks the widget center to reload the CPU or GPU widget, whichever the intent's kind names. The
 * kind travels as JSON under one key, written by args and read by fromArgs, and perform does the
 * reload between the execution hooks. The work is done in the calling program, not handed to the
 * main program's work.
 */
#include "app/intents/RefreshPerformanceWidget.h"

#include "app/intents/WidgetBackgroundExecution.h"
#include "app/shell/readings/WidgetKinds.h"
#include "platform/widgets/WidgetCenter.h"

namespace vesk {

using namespace platform::intents;

const IntentDeclaration& RefreshPerformanceWidget::declaration()
{
    static const IntentDeclaration declaration{
        .name = name,
        .title = QStringLiteral("Refresh CPU or GPU"),
        .description = std::nullopt,
        .parameter = IntentParameter::of<WidgetPerformanceKind>(QStringLiteral("kind"), QStringLiteral("Reading")),
        .isDiscoverable = false,
        // Left to the platform, which does not open the app.
        .openAppWhenRun = std::nullopt,
    };
    return declaration;
}

json::Object RefreshPerformanceWidget::args() const
{
    // The key must stay the same here, in fromArgs and in the declared parameter.
    json::Object args = json::Object::object();
    json::put(args, "kind", kind);
    return args;
}

RefreshPerformanceWidget RefreshPerformanceWidget::fromArgs(const json::Object& args)
{
    return RefreshPerformanceWidget(json::req<WidgetPerformanceKind>(args, "kind"));
}

void RefreshPerformanceWidget::perform(const WidgetIntentContext& context, IntentCompletion done) const
{
    // Copied so that the lambda does not depend on this object, which may be a temporary, as it is
    // when run from the registry.
    const auto kind = this->kind;
    auto& widgets = context.widgets;
    performBetweenHooks(
        context.execution,
        [kind, &widgets](const IntentCompletion& finish) {
            // A default-constructed intent has no kind. The exception is caught by
            // performBetweenHooks and reaches done as an error, after the end hook.
            if (!kind)
                throw missingParameter(declaration().parameter->title);
            widgets.reloadTimelines(WidgetKinds::of(*kind == WidgetPerformanceKind::cpu ? Module::cpu : Module::gpu));
            finish(std::nullopt);
        },
        std::move(done));
}

} // namespace vesk
