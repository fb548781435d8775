#pragma once

#include "app/intents/WidgetIntentContext.h"
#include "platform/intents/IntentDeclaration.h"

namespace vesk {

// The Empty Trash button of the cleanup widget: the main program empties the Trash when the user
// has switched one-click Empty Trash on there, and refuses otherwise.
struct EmptyTrashWidget {
    static inline const QString name = QStringLiteral("EmptyTrashWidget");
    // Where no main program can do the work.
    static inline const QString refusal = QStringLiteral("Open Tallowmere to use your Trash authorization.");
    static const platform::intents::IntentDeclaration& declaration();

    void perform(const WidgetIntentContext& context, IntentCompletion done) const;
};

} // namespace vesk
