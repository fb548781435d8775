/*
 * Hands the context's cache scan to performMainProgramWork, which brackets it with the hooks or
 * answers with the refusal when no scan is set.
 */
#include "app/intents/ScanCacheWidget.h"

namespace vesk {

const platform::intents::IntentDeclaration& ScanCacheWidget::declaration()
{
    static const auto declaration = mainProgramIntent(name, QStringLiteral("Scan Selected Cache"));
    return declaration;
}

void ScanCacheWidget::perform(const WidgetIntentContext& context, IntentCompletion done) const
{
    performMainProgramWork(context, context.work.scanCache, refusal, std::move(done));
}

} // namespace vesk
