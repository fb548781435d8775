/*
 * Checks how raw processor tick counts and graphics card statistics become readings. CPUTicks
 * turns two samples into a busy share, PerformanceReadings puts that share or a card's figure into
 * text, a label and a fraction, and sample() ties this to a data source and a clock. The processor
 * needs two samples with a pause between them, so those cases change the simulated counters in the
 * gap and move a manual clock.
 */
#include "app/shell/readings/PerformanceReadings.h"
#include "platform/clock/ManualClock.h"
#include "platform/performance/SimulatedPerformance.h"
#include "platform/performance/linux/LinuxPerformance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vesk;
using platform::performance::CpuLoad;
using platform::performance::SimulatedPerformance;

TEST(CPUTicks, BusyShareBetweenSamples)
{
    const CPUTicks earlier{100, 50, 800, 50};
    // The differences are 30, 10, 50 and 10, 100 in all. The third counter is idle time, so the
    // busy part is 30 + 10 + 10 = 50.
    EXPECT_DOUBLE_EQ(*CPUTicks({130, 60, 850, 60}).usage(earlier), 50.0 / 100.0);
    // Equal samples leave a total difference of 0, so there is no share to give.
    EXPECT_FALSE(earlier.usage(earlier).has_value());
    // A counter that wrapped still gives its small difference.
    const CPUTicks nearWrap{0xfffffff0u, 0, 0xffffffffu, 0};
    // Unsigned subtraction carries over the wrap: 0x10 - 0xfffffff0 is 32 busy ticks and 0x1f -
    // 0xffffffff is 32 idle ones.
    const CPUTicks wrapped{0x10u, 0, 0x1fu, 0};
    EXPECT_DOUBLE_EQ(*wrapped.usage(nearWrap), 32.0 / 64.0);
    // Large totals are summed in 64 bits.
    EXPECT_DOUBLE_EQ(*CPUTicks({0xffffffffu, 0xffffffffu, 0, 0xffffffffu}).usage({}), 1.0);
}

TEST(PerformanceReadings, CpuAndUsageTexts)
{
    EXPECT_EQ(PerformanceReadings::cpu(CPUTicks{0, 0, 0, 0}, CPUTicks{25, 0, 75, 0}),
        (InstrumentReading{"25%", "CPU activity", 0.25, {}}));
    const InstrumentReading unavailable{"—", "CPU reading unavailable", std::nullopt, {}};
    // No ticks between the samples, a missing earlier sample and a missing later one end in the
    // same reading.
    EXPECT_EQ(PerformanceReadings::cpu(CPUTicks{1, 2, 3, 4}, CPUTicks{1, 2, 3, 4}), unavailable);
    EXPECT_EQ(PerformanceReadings::cpu(std::nullopt, CPUTicks{1, 2, 3, 4}), unavailable);
    EXPECT_EQ(PerformanceReadings::cpu(CPUTicks{1, 2, 3, 4}, std::nullopt), unavailable);

    // 12.5 percent is shown as 13, while the fraction keeps its unrounded 0.125.
    EXPECT_EQ(PerformanceReadings::usage(0.125, "GPU activity", "none"),
        (InstrumentReading{"13%", "GPU activity", 0.125, {}}));
    EXPECT_EQ(PerformanceReadings::usage(std::nullopt, "GPU activity", "No reading"),
        (InstrumentReading{"—", "No reading", std::nullopt, {}}));
}

TEST(PerformanceReadings, GpuTakesTheBusiestPlausibleFigure)
{
    using platform::performance::deviceUtilizationKey;
    using platform::performance::gpuActivityKey;
    using Stats = std::optional<QVariantMap>;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Within one card the utilization key goes before the activity key even when it is lower, so
    // 20 beats 90. The largest figure is taken across cards: of 12, nothing, 64, NaN and -1, just
    // 12 and 64 count, and 64 wins.
    const struct {
        const char* name;
        // The outer optional is empty when the lookup itself failed; an inner one is empty for a
        // card without statistics.
        std::optional<std::vector<Stats>> accelerators;
        InstrumentReading expected;
    } cases[] = {
        {"activity key", std::vector<Stats>{QVariantMap{{gpuActivityKey, 37}}}, {"37%", "GPU activity", 0.37, {}}},
        {"utilization first", std::vector<Stats>{QVariantMap{{deviceUtilizationKey, 20}, {gpuActivityKey, 90}}},
            {"20%", "GPU activity", 0.2, {}}},
        {"out of range is skipped", std::vector<Stats>{QVariantMap{{deviceUtilizationKey, 150}}},
            {"—", "GPU activity unavailable on this computer", std::nullopt, {}}},
        {"text falls to the other key",
            std::vector<Stats>{QVariantMap{{deviceUtilizationKey, "50"}, {gpuActivityKey, 5}}},
            {"5%", "GPU activity", 0.05, {}}},
        {"busiest of several",
            std::vector<Stats>{QVariantMap{{deviceUtilizationKey, 12}}, std::nullopt,
                QVariantMap{{deviceUtilizationKey, 64}}, QVariantMap{{gpuActivityKey, nan}},
                QVariantMap{{deviceUtilizationKey, -1}}},
            {"64%", "Busiest GPU", 0.64, {}}},
        {"no statistics", std::vector<Stats>{std::nullopt, QVariantMap{}},
            {"—", "GPU activity unavailable on this computer", std::nullopt, {}}},
        {"lookup failed", std::nullopt, {"—", "GPU activity unavailable on this computer", std::nullopt, {}}},
    };
    for (const auto& c : cases) {
        SimulatedPerformance performance;
        performance.setAccelerators(c.accelerators);
        EXPECT_EQ(PerformanceReadings::gpu(performance), c.expected) << c.name;
    }
    // The AMD desktop's two cards.
    const platform::performance::LinuxPerformance amd(
        QStringLiteral(VESK_TEST_SOURCE_DIR "/platform/performance/fixtures/desktop-amd"));
    EXPECT_EQ(PerformanceReadings::gpu(amd), (InstrumentReading{"64%", "Busiest GPU", 0.64, {}}));
    const platform::performance::LinuxPerformance intel(
        QStringLiteral(VESK_TEST_SOURCE_DIR "/platform/performance/fixtures/laptop-intel"));
    EXPECT_EQ(PerformanceReadings::gpu(intel).detail, QStringLiteral("GPU activity unavailable on this computer"));
}

TEST(PerformanceReadings, SampleWaitsBetweenTwoCpuSamples)
{
    platform::clock::ManualClock clock;
    SimulatedPerformance performance;
    performance.setCpuLoad(CpuLoad{1000, 1000, 1000, 1000});
    std::vector<std::optional<InstrumentReading>> readings;
    auto handle = PerformanceReadings::sample(
        Module::cpu, performance, clock, [&](auto reading) { readings.push_back(reading); });
    // The first sample was taken inside sample(), so these ticks fall between the two: 50 busy out
    // of 100 gives 50%.
    performance.addTicks({30, 10, 50, 10});
    clock.advance(PerformanceReadings::samplePause - 0.01);
    EXPECT_TRUE(readings.empty());
    clock.advance(0.01);
    ASSERT_EQ(readings.size(), 1u);
    EXPECT_EQ(readings[0], (InstrumentReading{"50%", "CPU activity", 0.5, {}}));
    // Cancelling after the answer must not produce a second one.
    handle.cancel();
    EXPECT_EQ(readings.size(), 1u);
}

TEST(PerformanceReadings, CancelledSampleTakesTheSecondSampleAtOnce)
{
    platform::clock::ManualClock clock;
    SimulatedPerformance performance;
    std::vector<std::optional<InstrumentReading>> readings;
    auto handle = PerformanceReadings::sample(
        Module::cpu, performance, clock, [&](auto reading) { readings.push_back(reading); });
    performance.addTicks({1, 0, 3, 0});
    // The cancel itself closes the measurement, with no clock step: 1 busy tick out of 4 gives
    // 25%.
    handle.cancel();
    ASSERT_EQ(readings.size(), 1u);
    EXPECT_EQ(readings[0]->value, QStringLiteral("25%"));
    clock.advance(1);
    EXPECT_EQ(readings.size(), 1u);

    // A refused host query gives the unavailable reading.
    performance.setCpuLoad(std::nullopt);
    PerformanceReadings::sample(Module::cpu, performance, clock, [&](auto reading) { readings.push_back(reading); });
    clock.advance(1);
    ASSERT_EQ(readings.size(), 2u);
    EXPECT_EQ(readings[1]->detail, QStringLiteral("CPU reading unavailable"));
}

TEST(PerformanceReadings, SampleOfOtherModules)
{
    platform::clock::ManualClock clock;
    SimulatedPerformance performance;
    performance.setAccelerators(
        std::vector<std::optional<QVariantMap>>{QVariantMap{{platform::performance::gpuActivityKey, 37}}});
    std::vector<std::optional<InstrumentReading>> readings;
    // Neither of these calls needs a pause, so both answers are in before the clock moves and no
    // timer is left behind.
    PerformanceReadings::sample(Module::gpu, performance, clock, [&](auto reading) { readings.push_back(reading); });
    PerformanceReadings::sample(
        Module::storage, performance, clock, [&](auto reading) { readings.push_back(reading); });
    ASSERT_EQ(readings.size(), 2u);
    EXPECT_EQ(readings[0]->value, QStringLiteral("37%"));
    // Storage has no performance figure and answers with an empty optional, not with an
    // unavailable reading.
    EXPECT_FALSE(readings[1].has_value());
    EXPECT_EQ(clock.pendingCount(), 0u);
}
