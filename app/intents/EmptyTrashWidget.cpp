/*
 * Hands the context's Trash work to performMainProgramWork, which runs it between the hooks or
 * answers with the refusal when it is empty.
 */
#include "app/intents/EmptyTrashWidget.h"

namespace vesk {

const platform::intents::IntentDeclaration& EmptyTrashWidget::declaration()
{
    static const auto declaration = mainProgramIntent(name, QStringLiteral("Empty Trash"));
    return declaration;
}

void EmptyTrashWidget::perform(const WidgetIntentContext& context, IntentCompletion done) const
{
    performMainProgramWork(context, context.work.emptyTrash, refusal, std::move(done));
}

} // namespace vesk
