/*
 * Makes the processor and graphics readings from raw counters and driver statistics. Processor use
 * needs two tick samples, so sample() waits between them and delivers later; a graphics reading is
 * ready at once. Missing data becomes a dash with an explanation and no fraction, so callers
 * needn't handle a failure separately.
 */
#include "app/shell/readings/PerformanceReadings.h"

#include "shared/Measures.h"

#include <cmath>
#include <memory>

namespace vesk::PerformanceReadings {

namespace {
const QString dash = QStringLiteral("—");

QString percentText(double fraction)
{
    return QStringLiteral("%1%").arg(Measures::percent(fraction));
}

// "Device Utilization %" first, else "GPU Activity(%)", when it is a number.
std::optional<double> utilization(const QVariantMap& statistics)
{
    for (const QString& key : {platform::performance::deviceUtilizationKey, platform::performance::gpuActivityKey}) {
        const QVariant value = statistics.value(key);
        if (!value.isValid())
            continue;
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
            return value.toDouble();
        default:
            continue;
        }
    }
    return std::nullopt;
}
} // namespace

std::optional<CPUTicks> cpuTicks(const platform::performance::Performance& performance)
{
    const auto load = performance.hostCpuLoad();
    if (!load)
        return std::nullopt;
    return CPUTicks{load->user, load->system, load->idle, load->nice};
}

InstrumentReading cpu(const std::optional<CPUTicks>& since, const std::optional<CPUTicks>& current)
{
    // With 40 busy and 60 idle ticks between the samples the share is 0.4. If a sample is missing
    // or no tick has passed, the reading is unavailable.
    if (since && current)
        if (const auto share = current->usage(*since))
            return {percentText(*share), QStringLiteral("CPU activity"), *share, {}};
    return {dash, QStringLiteral("CPU reading unavailable"), std::nullopt, {}};
}

InstrumentReading gpu(const platform::performance::Performance& performance)
{
    std::vector<double> values;
    if (const auto accelerators = performance.acceleratorStatistics()) {
        for (const auto& statistics : *accelerators) {
            // An accelerator without statistics is skipped, so it doesn't hide the figures of the
            // others.
            if (!statistics)
                continue;
            const auto value = utilization(*statistics);
            // Out-of-range figures are ignored, not clamped; NaN fails both comparisons.
            if (value && *value >= 0 && *value <= 100)
                values.push_back(*value / 100.0);
        }
    }
    if (values.empty())
        return {dash, QStringLiteral("GPU activity unavailable on this computer"), std::nullopt, {}};
    if (values.size() == 1)
        return {percentText(values.front()), QStringLiteral("GPU activity"), values.front(), {}};
    // Several GPUs are neither added nor averaged: 0.2 and 0.7 give 0.7.
    double busiest = values.front();
    for (const double value : values)
        if (value > busiest)
            busiest = value;
    return {percentText(busiest), QStringLiteral("Busiest GPU"), busiest, {}};
}

InstrumentReading usage(std::optional<double> fraction, const QString& detail, const QString& unavailable)
{
    if (!fraction)
        return {dash, unavailable, std::nullopt, {}};
    return {percentText(*fraction), detail, *fraction, {}};
}

// Calls done before returning for every module but the processor, with an empty handle as the
// result. For the processor, performance is captured by reference and must live until done has
// been called.
platform::clock::Handle sample(Module module, const platform::performance::Performance& performance,
    platform::clock::Clock& clock, std::function<void(std::optional<InstrumentReading>)> done)
{
    if (module == Module::gpu) {
        done(gpu(performance));
        return {};
    }
    if (module != Module::cpu) {
        done(std::nullopt);
        return {};
    }
    struct Pending {
        std::optional<CPUTicks> first;
        std::function<void(std::optional<InstrumentReading>)> done;
        platform::clock::Handle timer;
    };
    auto pending = std::make_shared<Pending>();
    pending->first = cpuTicks(performance);
    pending->done = std::move(done);
    // The second sample is taken when the pause ends or, if it is cut short, at once.
    auto finish = [pending, &performance] {
        // Moving done out and clearing it before the call means that a second run of finish
        // delivers nothing, whether the timer or the handle came first.
        auto deliver = std::move(pending->done);
        pending->done = nullptr;
        if (deliver)
            deliver(cpu(pending->first, cpuTicks(performance)));
    };
    pending->timer = clock.after(samplePause, finish);
    // The returned handle cuts the pause short: the timer is cancelled and the second sample taken
    // at once, so done still gets a reading, based on a shorter span.
    return platform::clock::Handle(std::make_shared<std::function<void()>>([pending, finish] {
        pending->timer.cancel();
        finish();
    }));
}

} // namespace vesk::PerformanceReadings
