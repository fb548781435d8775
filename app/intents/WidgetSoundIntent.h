#pragma once

#include "app/intents/WidgetIntentContext.h"
#include "app/intents/WidgetSoundAction.h"
#include "platform/intents/IntentDeclaration.h"
#include "shared/Json.h"

#include <optional>

namespace vesk {

// The volume and mute buttons of the sound widgets: changes the default output in the program
// that performs it, then reloads the widgets that show sound.
struct WidgetSoundIntent {
    static inline const QString name = QStringLiteral("WidgetSoundIntent");
    static inline const QString noOutput = QStringLiteral("No sound output is available.");
    static inline const QString noMute = QStringLiteral("This sound output does not support mute.");
    static inline const QString noVolume = QStringLiteral("This sound output does not support volume adjustment.");
    static const platform::intents::IntentDeclaration& declaration();

    std::optional<WidgetSoundAction> action;

    WidgetSoundIntent() = default;
    explicit WidgetSoundIntent(WidgetSoundAction action) : action(action) {}

    json::Object args() const;
    static WidgetSoundIntent fromArgs(const json::Object& args);

    void perform(const WidgetIntentContext& context, IntentCompletion done) const;
};

} // namespace vesk
