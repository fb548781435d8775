#pragma once

// A focus cycle controller on the manual clock and an isolated defaults domain, with what its two
// signals told.
#include "app/focus/FocusCycleController.h"
#include "platform/clock/ManualClock.h"
#include "platform/defaults/Defaults.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vesk::test {

class FocusFixture : public ::testing::Test {
protected:
    // A controller on the fixture's defaults, listened to; a second call makes a new one on the same
    // defaults, as a restart does.
    FocusCycleController& make()
    {
        focus.reset();
        focus = std::make_unique<FocusCycleController>(*defaults, clock);
        QObject::connect(focus.get(), &FocusCycleController::segmentEnded, focus.get(),
            [this](const FocusProgress& progress) { ended.push_back(progress); });
        QObject::connect(focus.get(), &FocusCycleController::changed, focus.get(),
            [this](const std::optional<FocusSession>& session) { told.push_back(session); });
        return *focus;
    }

    // The record as stored under the controller's key.
    std::optional<FocusCycleSaved> stored() const
    {
        const auto data = defaults->data(FocusCycleController::defaultKey);
        return data ? decode<FocusCycleSaved>(*data) : std::nullopt;
    }

    platform::clock::ManualClock clock;
    std::unique_ptr<platform::defaults::Defaults> defaults =
        platform::defaults::Defaults::isolated(TestEnvironment::current().makeFolder(QStringLiteral("defaults")));
    std::unique_ptr<FocusCycleController> focus;
    std::vector<FocusProgress> ended;
    std::vector<std::optional<FocusSession>> told;
};

} // namespace vesk::test
