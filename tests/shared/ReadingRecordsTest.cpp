/*
 * Covers the small records behind the instrument readings: their JSON form, their validity rules
 * and the arithmetic on them. Records are decoded whole or not at all, and optional fields that
 * are absent are left out of the text. ActivityTrace is the one type here with a history, so its
 * tests feed samples in time order and look at which points remain. TrafficCounter turns two
 * snapshots and the time between them into rates, or into nothing when the result would mislead.
 */
#include "shared/ActivityTrace.h"
#include "shared/Battery.h"
#include "shared/Capacity.h"
#include "shared/InstrumentReading.h"
#include "shared/TrafficCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vesk;

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// Drops the dates so that a trace can be compared with a plain list of values, oldest first.
std::vector<double> values(const ActivityTrace& trace)
{
    std::vector<double> out;
    for (const auto& p : trace.points)
        out.push_back(p.value);
    return out;
}

} // namespace

TEST(InstrumentReading, KeepsItsKeysAndComesBackEqual)
{
    const InstrumentReading bare{"42%", "Built-in Output", std::nullopt, {}};
    // The notes key is written even when the list is empty, because decoding requires it; fraction
    // is left out when absent. Key order is part of the comparison.
    EXPECT_EQ(encode(bare), R"({"value":"42%","detail":"Built-in Output","notes":[]})");
    EXPECT_EQ(decode<InstrumentReading>(encode(bare)), bare);

    const InstrumentReading full{"1.2 MB/s", "Wi-Fi", 0.25, {"Up 3 kB/s", "en0"}};
    EXPECT_EQ(encode(full), R"({"value":"1.2 MB/s","detail":"Wi-Fi","fraction":0.25,"notes":["Up 3 kB/s","en0"]})");
    EXPECT_EQ(decode<InstrumentReading>(encode(full)), full);
}

TEST(InstrumentReading, DecodesOnlyWholeRecords)
{
    for (const char* text : {
             R"({"value":"1","detail":"d"})",          // notes missing
             R"({"value":"1","notes":[]})",            // detail missing
             R"({"value":1,"detail":"d","notes":[]})", // value not text
             R"({"value":"1","detail":"d","fraction":"0.5","notes":[]})",
             R"({"value":"1","detail":"d","notes":["a",2]})",
         })
        EXPECT_FALSE(decode<InstrumentReading>(text)) << text;
    // Unknown keys are ignored, so a record with additional fields can still be read.
    EXPECT_TRUE(decode<InstrumentReading>(R"({"value":"1","detail":"d","notes":[],"extra":true})"));
}

TEST(InstrumentReading, NaNFractionEqualsNothing)
{
    const InstrumentReading reading{"", "", notANumber, {}};
    // NaN is unequal to itself, and the record's comparison passes that on.
    EXPECT_NE(reading, reading);
    EXPECT_NE((InstrumentReading{"", "", 0.5, {}}), (InstrumentReading{"", "", std::nullopt, {}}));
    // JSON has no form for NaN, so encoding throws instead of writing something that could not be
    // read back.
    EXPECT_THROW(encode(reading), VeskError);
}

TEST(Battery, WritesOnlyThePresentFields)
{
    EXPECT_EQ(encode(Battery{std::nullopt, "On battery", std::nullopt, std::nullopt, std::nullopt, std::nullopt}),
        R"({"state":"On battery"})");
    const Battery full{80, "Charging", 45, 312, 91, QStringLiteral("Normal")};
    EXPECT_EQ(encode(full),
        R"({"percent":80,"state":"Charging","minutes":45,"cycles":312,"health":91,"condition":"Normal"})");
    EXPECT_EQ(decode<Battery>(encode(full)), full);
    // State is the one required field.
    EXPECT_FALSE(decode<Battery>(R"({"percent":80})"));
    // Percent must be a whole number; 80.5 is refused, not rounded.
    EXPECT_FALSE(decode<Battery>(R"({"state":"x","percent":80.5})"));
}

TEST(Capacity, RefusesImpossibleFigures)
{
    // The total must be above zero, which keeps the division in fraction() defined, and free must
    // lie between 0 and the total.
    EXPECT_FALSE(Capacity::make(0, 0));
    EXPECT_FALSE(Capacity::make(100, -1));
    EXPECT_FALSE(Capacity::make(100, 101));

    const auto full = Capacity::make(500, 0);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->used(), 500);
    // The fraction is the used share: nothing free gives 1.
    EXPECT_EQ(full->fraction(), 1.0);
    const auto empty = Capacity::make(500, 500);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->fraction(), 0.0);

    // Both figures exceed 32 bits and must come back exactly.
    const Capacity large{994662584320, 123456789012};
    EXPECT_EQ(encode(large), R"({"total":994662584320,"free":123456789012})");
    EXPECT_EQ(decode<Capacity>(encode(large)), large);
    EXPECT_FALSE(decode<Capacity>(R"({"total":1.5,"free":0})"));
}

TEST(ActivityTrace, KeepsRecentPointsAndReplacesSameInstant)
{
    const Date t = Date::fromReference(1000);
    ActivityTrace trace;
    EXPECT_FALSE(trace.average());
    EXPECT_FALSE(trace.peak());

    trace.record(0.5, t);
    trace.record(0.7, t.adding(1));
    EXPECT_EQ(values(trace), (std::vector{0.5, 0.7}));
    EXPECT_DOUBLE_EQ(*trace.average(), 0.6);
    EXPECT_EQ(*trace.peak(), 0.7);

    ActivityTrace replaced = trace;
    replaced.record(0.9, t.adding(1));
    // A second sample at the same instant replaces the last point, so a trace does not hold two
    // values for one date.
    EXPECT_EQ(values(replaced), (std::vector{0.5, 0.9}));

    ActivityTrace gap = trace;
    gap.record(0.9, t.adding(5));
    // After a gap of five seconds the trace starts again from the new sample, so old and new
    // readings are not joined. A clock that goes backwards has the same effect below.
    EXPECT_EQ(gap.points, (std::vector{ActivityTrace::Point{t.adding(5), 0.9}}));

    ActivityTrace backwards = trace;
    backwards.record(0.3, t.adding(-1));
    EXPECT_EQ(backwards.points, (std::vector{ActivityTrace::Point{t.adding(-1), 0.3}}));
}

TEST(ActivityTrace, OutOfRangeValuesEmptyIt)
{
    const Date t = Date::fromReference(0);
    for (double accepted : {0.0, 1.0}) {
        ActivityTrace trace;
        trace.record(accepted, t);
        EXPECT_EQ(trace.points.size(), 1u) << accepted;
    }
    const std::vector<std::optional<double>> refusedValues{1.0001, -0.0001, infinity, notANumber, std::nullopt};
    // A missing or unusable reading clears the earlier points too, not just itself.
    for (const auto& refused : refusedValues) {
        ActivityTrace trace;
        trace.record(0.4, t);
        trace.record(refused, t.adding(1));
        EXPECT_TRUE(trace.points.empty());
    }
}

TEST(ActivityTrace, HoldsTheLastMinute)
{
    const Date t = Date::fromReference(0);
    ActivityTrace trace;
    for (int second = 0; second < 90; ++second)
        trace.record(second / 100.0, t.adding(second));
    // Seconds 30 to 89 remain. The sample at 29 is exactly 60 seconds older than the last one and
    // is already out.
    ASSERT_EQ(trace.points.size(), 60u);
    EXPECT_EQ(trace.points.front().date, t.adding(30));
    EXPECT_EQ(trace.points.back().date, t.adding(89));

    // Sampling every 1.5 s: the 60-second window, not the count, is what drops points.
    ActivityTrace sparse;
    for (int step = 0; step <= 100; ++step)
        sparse.record(0.5, t.adding(step * 1.5));
    // The last sample is at 150 s, so points must be later than 90 s. Step 60 falls exactly on 90
    // and goes, leaving steps 61 to 100, which is 40 points.
    ASSERT_EQ(sparse.points.size(), 40u);
    EXPECT_EQ(sparse.points.front().date, t.adding(61 * 1.5));
}

TEST(TrafficCounter, RatesOnlyForUsableIntervals)
{
    const TrafficCounter before{1000, 500};
    const TrafficCounter after{3000, 1500};
    struct Case {
        double elapsed;
        std::optional<TrafficRate> expected;
    };
    // Intervals from 0.25 to 8 seconds count, both ends included. The counters rose by 2000 and
    // 1000, so 0.25 s gives 8000 and 4000 per second.
    const std::vector<Case> cases{{0.2, std::nullopt}, {9, std::nullopt}, {notANumber, std::nullopt},
        {0.25, TrafficRate{8000, 4000}}, {8, TrafficRate{250, 125}}, {2, TrafficRate{1000, 500}}};
    for (const Case& c : cases)
        EXPECT_EQ(after.rates(before, c.elapsed), c.expected) << c.elapsed;

    // No traffic is a valid rate of zero, whereas a counter that went back, as after a reset,
    // gives no rates at all.
    EXPECT_EQ(before.rates(before, 1), (TrafficRate{0, 0}));
    EXPECT_FALSE((TrafficCounter{5000, 400}).rates(before, 1)); // sent went back while received rose
    EXPECT_FALSE((TrafficCounter{900, 600}).rates(before, 1));

    // Counters near the top of their range still give exact differences.
    const TrafficCounter high{UINT64_MAX, UINT64_MAX};
    // The subtraction has to be done on integers: as doubles both received counts round to 2^64
    // and the difference of 1000 would vanish.
    EXPECT_EQ(high.rates(TrafficCounter{UINT64_MAX - 1000, UINT64_MAX}, 1), (TrafficRate{1000, 0}));
}
