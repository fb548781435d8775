#pragma once

#include "app/shell/readings/CPUTicks.h"
#include "platform/clock/Clock.h"
#include "platform/performance/Performance.h"
#include "shared/InstrumentReading.h"
#include "shared/Module.h"

#include <functional>
#include <optional>

namespace vesk::PerformanceReadings {

inline constexpr double samplePause = 0.24;

// The host-wide counters now; absent when the host refuses the query.
std::optional<CPUTicks> cpuTicks(const platform::performance::Performance& performance);
InstrumentReading cpu(const std::optional<CPUTicks>& since, const std::optional<CPUTicks>& current);
// The busiest graphics processor's activity.
InstrumentReading gpu(const platform::performance::Performance& performance);
InstrumentReading usage(std::optional<double> fraction, const QString& detail, const QString& unavailable);

// The reading of `module` for `done`: the gpu at once, the cpu from two samples 0.24 seconds of
// continuous time apart, nothing for any other module. Cancelling the returned handle takes the
// second sample at once; `done` is called exactly once either way. `performance` must outlive the
// sample.
platform::clock::Handle sample(Module module, const platform::performance::Performance& performance,
    platform::clock::Clock& clock, std::function<void(std::optional<InstrumentReading>)> done);

} // namespace vesk::PerformanceReadings
