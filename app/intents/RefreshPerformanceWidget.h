#pragma once

#include "app/intents/WidgetIntentContext.h"
#include "app/intents/WidgetPerformanceKind.h"
#include "platform/intents/IntentDeclaration.h"
#include "shared/Json.h"

#include <optional>

namespace vesk {

// The refresh button of the cpu and gpu widgets: reloads that widget, whose timeline then takes
// a fresh sample. Runs in the program that performs it; never fails.
struct RefreshPerformanceWidget {
    static inline const QString name = QStringLiteral("RefreshPerformanceWidget");
    static const platform::intents::IntentDeclaration& declaration();

    std::optional<WidgetPerformanceKind> kind;

    RefreshPerformanceWidget() = default;
    explicit RefreshPerformanceWidget(WidgetPerformanceKind kind) : kind(kind) {}

    json::Object args() const;
    static RefreshPerformanceWidget fromArgs(const json::Object& args);

    void perform(const WidgetIntentContext& context, IntentCompletion done) const;
};

} // namespace vesk
