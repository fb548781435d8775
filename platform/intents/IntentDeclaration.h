#pragma once

#include "platform/intents/AppEnum.h"

#include <QString>

#include <optional>
#include <vector>

namespace platform::intents {

// Where an intent may run when the system performs it.
enum class SupportedModes { platformDefault, background };
enum class ExecutionTarget { platformDefault, mainProgram };

// The one parameter of an intent: its title and the enumeration it takes.
struct IntentParameter {
    QString key; // the argument's name on the wire
    QString title;
    QString typeDisplay;        // the enumeration's display text
    std::vector<QString> cases; // raw values offered, in order
    std::optional<QString> defaultValue;

    template <AppEnum E>
    static IntentParameter of(QString key, QString title)
    {
        IntentParameter parameter{std::move(key), std::move(title), typeDisplayText<E>(), {}, std::nullopt};
        for (E e : allCases<E>())
            parameter.cases.push_back(vesk::rawText(e));
        return parameter;
    }

    friend bool operator==(const IntentParameter&, const IntentParameter&) = default;
};

// What a program declares of one intent type.
struct IntentDeclaration {
    QString name; // the type's name, which requests carry
    QString title;
    std::optional<QString> description;
    std::optional<IntentParameter> parameter;
    bool isDiscoverable = true;
    std::optional<bool> openAppWhenRun; // absent: left to the platform, which does not open it
    SupportedModes supportedModes = SupportedModes::platformDefault;
    ExecutionTarget allowedExecutionTargets = ExecutionTarget::platformDefault;
    bool audioPlayback = false; // an intent that controls playback

    bool opensApp() const { return openAppWhenRun.value_or(false); }
    bool runsOnlyInMainProgram() const { return allowedExecutionTargets == ExecutionTarget::mainProgram; }

    friend bool operator==(const IntentDeclaration&, const IntentDeclaration&) = default;
};

} // namespace platform::intents
