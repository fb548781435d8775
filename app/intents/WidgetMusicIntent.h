#pragma once

#include "app/intents/WidgetIntentContext.h"
#include "app/intents/WidgetMusicAction.h"
#include "platform/intents/IntentDeclaration.h"
#include "shared/Json.h"

#include <optional>

namespace vesk {

// The transport buttons of the music widgets: the main program sends the command to the chosen
// player and brings the music widgets up to date.
struct WidgetMusicIntent {
    static inline const QString name = QStringLiteral("WidgetMusicIntent");
    // Where no main program can do the work.
    static inline const QString refusal = QStringLiteral("The Music action must run in Tallowmere.");
    static const platform::intents::IntentDeclaration& declaration();

    std::optional<WidgetMusicAction> action;

    WidgetMusicIntent() = default;
    explicit WidgetMusicIntent(WidgetMusicAction action) : action(action) {}

    json::Object args() const;
    static WidgetMusicIntent fromArgs(const json::Object& args);

    void perform(const WidgetIntentContext& context, IntentCompletion done) const;
};

} // namespace vesk
