#pragma once

#include "app/intents/WidgetIntentContext.h"
#include "platform/intents/IntentDeclaration.h"

namespace vesk {

// The scan button of the cleanup widget: the main program scans the cache folder the user
// authorised there, stores the cache status and reloads the cleanup widget.
struct ScanCacheWidget {
    static inline const QString name = QStringLiteral("ScanCacheWidget");
    // Where no main program can do the work.
    static inline const QString refusal = QStringLiteral("Open Tallowmere to use your authorized cache folder.");
    static const platform::intents::IntentDeclaration& declaration();

    void perform(const WidgetIntentContext& context, IntentCompletion done) const;
};

} // namespace vesk
