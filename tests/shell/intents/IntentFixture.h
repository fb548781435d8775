#pragma once

#include "app/shell/readings/AudioHardware.h"
#include "app/intents/WidgetBackgroundExecution.h"
#include "app/intents/WidgetIntents.h"
#include "platform/audio/SimulatedAudio.h"
#include "platform/intents/IntentRegistry.h"
#include "platform/widgets/SimulatedWidgetCenter.h"

#include <QStringList>
#include <QTest>

#include <optional>

namespace vesk::test {

// The outcome of one perform: whether it completed, and its error text if it failed.
struct Outcome {
    bool completed = false;
    std::optional<QString> error;

    static Outcome success() { return {true, std::nullopt}; }
    static Outcome failure(QString text) { return {true, std::move(text)}; }
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

inline void PrintTo(const Outcome& outcome, std::ostream* os)
{
    *os << (!outcome.completed ? "not completed" : outcome.error ? qPrintable(*outcome.error) : "success");
}

// One program's intents on simulated sound and widgets, with hooks that note "begin" and "end" in
// `events`, where the main-program work may also note what it was asked.
struct IntentBench {
    platform::audio::SimulatedAudio audio;
    AudioHardware hardware{audio};
    platform::widgets::SimulatedWidgetCenter widgets;
    WidgetBackgroundExecution execution;
    platform::intents::IntentRegistry registry;
    QStringList events;

    explicit IntentBench(MainProgramIntentWork work = {}, bool hooks = true)
    {
        if (hooks) {
            execution.onBegin = [this] { events << QStringLiteral("begin"); };
            execution.onEnd = [this] { events << QStringLiteral("end"); };
        }
        registerWidgetIntents(registry, {hardware, widgets, execution, std::move(work)});
    }

    // Performs through the registry and waits (with the event loop running) for the outcome.
    Outcome perform(const QString& name, const json::Object& args = json::Object::object())
    {
        Outcome outcome;
        registry.perform(name, args, [&](std::optional<VeskError> error) {
            outcome.completed = true;
            if (error)
                outcome.error = error->message();
            events << QStringLiteral("done");
        });
        if (!outcome.completed)
            (void)QTest::qWaitFor([&] { return outcome.completed; }, 5000);
        return outcome;
    }
};

} // namespace vesk::test
