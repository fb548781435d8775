/*
 * Checks which changes between two battery readings are worth a notice, and what that notice
 * shows. A reading pairs an optional source text with an optional percent, and each case hands
 * over the previous and the current one. A switch between battery and another source gives a
 * notice; while on battery, so does falling to 20 % or to 10 %. The full activity and the shorter
 * icon and text pair are checked separately. The last test covers the tones and the equality that
 * the activity table relies on.
 */
#include "app/tools/notices/BatteryNotice.h"

#include <gtest/gtest.h>

using namespace vesk;
using BatteryNotice::Reading;
using Gauge = NotchActivity::Gauge;
using Tone = NotchActivity::Tone;

namespace {
// Only the first of these counts as running on battery. The other three, the unknown source
// included, are treated as plugged in, and the source text itself becomes the title of a plug
// notice.
const std::optional<QString> onBattery = QStringLiteral("On battery");
const std::optional<QString> onAdapter = QStringLiteral("On adapter");
const std::optional<QString> charging = QStringLiteral("Charging");
const std::optional<QString> unknown = QStringLiteral("Source unknown");
} // namespace

TEST(BatteryNotice, Notices)
{
    // A low notice needs a limit to be crossed: 21 to 20 fires, 20 to 19 does not. A drop from 25
    // to 9 passes both limits and gives a single critical notice. A missing previous source does
    // not prevent it, but a missing percent on either side does.
    const struct {
        const char* name;
        Reading previous;
        Reading current;
        std::optional<NotchActivity> expected;
    } cases[] = {
        {"first reading", {}, {onBattery, 5}, std::nullopt},
        {"plugged in and charging", {onBattery, 80}, {charging, 80},
            NotchActivity{"bolt.fill", "Charging", "80%", Gauge::battery(80, true), Tone::good}},
        // Connected but holding the charge: the notice says what the battery does.
        {"plugged in, not charging", {onBattery, 30}, {onAdapter, 31},
            NotchActivity{"bolt.fill", "On adapter", "31%", Gauge::battery(31, false), Tone::good}},
        {"plugged in, source unknown", {onBattery, 30}, {unknown, 30},
            NotchActivity{"bolt.fill", "Source unknown", "30%", Gauge::battery(30, false), Tone::good}},
        {"unplugged at 15", {onAdapter, 30}, {onBattery, 15},
            NotchActivity{"powerplug", "On battery", "15%", Gauge::battery(15, false), Tone::warning}},
        {"unplugged at 64", {charging, 64}, {onBattery, 64},
            NotchActivity{"powerplug", "On battery", "64%", Gauge::battery(64, false), Tone::good}},
        {"21 to 20", {onBattery, 21}, {onBattery, 20},
            NotchActivity{"battery.25percent", "Low battery", "20% left · plug in soon", Gauge::battery(20, false),
                Tone::warning}},
        {"20 to 19", {onBattery, 20}, {onBattery, 19}, std::nullopt},
        {"11 to 10", {onBattery, 11}, {onBattery, 10},
            NotchActivity{"battery.25percent", "Low battery", "10% left · plug in soon", Gauge::battery(10, false),
                Tone::critical}},
        {"25 to 9", {onBattery, 25}, {onBattery, 9},
            NotchActivity{"battery.25percent", "Low battery", "9% left · plug in soon", Gauge::battery(9, false),
                Tone::critical}},
        {"no previous state", {std::nullopt, 12}, {onBattery, 10},
            NotchActivity{"battery.25percent", "Low battery", "10% left · plug in soon", Gauge::battery(10, false),
                Tone::critical}},
        {"rising on battery", {onBattery, 15}, {onBattery, 30}, std::nullopt},
        {"falling on the adapter", {onAdapter, 25}, {onAdapter, 5}, std::nullopt},
        {"no current percent", {onBattery, 50}, {onAdapter, std::nullopt}, std::nullopt},
        {"no previous percent on battery", {onBattery, std::nullopt}, {onBattery, 5}, std::nullopt},
    };
    // The row's name is printed with a failure, as the loop gives every row the same line.
    for (const auto& c : cases)
        EXPECT_EQ(BatteryNotice::activity(c.previous, c.current), c.expected) << c.name;
}

TEST(BatteryNotice, Classification)
{
    // Here the text says "Charging" although the source is only the adapter, unlike the activity,
    // which shows the source's own text. The unplug icon stays the same at 29 % and at 15 %.
    EXPECT_EQ(BatteryNotice::notice({onBattery, 30}, {onAdapter, 31}),
        (std::pair{QStringLiteral("bolt.fill"), QStringLiteral("Charging 31%")}));
    EXPECT_EQ(BatteryNotice::notice({onAdapter, 30}, {onBattery, 29}),
        (std::pair{QStringLiteral("battery.75percent"), QStringLiteral("Battery 29%")}));
    EXPECT_EQ(BatteryNotice::notice({onBattery, 21}, {onBattery, 20}),
        (std::pair{QStringLiteral("battery.25percent"), QStringLiteral("Low battery 20%")}));
    // Unplugged straight into the low range: the unplug notice, not the low one.
    EXPECT_EQ(BatteryNotice::notice({onAdapter, 30}, {onBattery, 15})->first, QStringLiteral("battery.75percent"));
}

TEST(NotchActivity, TonesAndGauges)
{
    // The limits belong to the lower band: 10 is still critical and 20 still a warning. Values
    // below zero are critical as well.
    const std::pair<int, Tone> tones[] = {{10, Tone::critical}, {11, Tone::warning}, {20, Tone::warning},
        {21, Tone::good}, {0, Tone::critical}, {-4, Tone::critical}};
    for (const auto& [percent, tone] : tones)
        EXPECT_EQ(NotchActivity::toneForCharge(percent), tone) << percent;
    EXPECT_NE(Gauge::battery(50, true), Gauge::battery(50, false));
    EXPECT_NE(Gauge::ring(50), Gauge::battery(50, false));
    EXPECT_EQ(Gauge::ring(50), Gauge::ring(50));
    // A percent or charging flag left over in a gauge of kind none must not make it unequal.
    EXPECT_EQ(Gauge::none(), (Gauge{Gauge::Kind::none, 7, true})); // a case without payload
    NotchActivity a{"s", "t", "d", Gauge::battery(5, true), Tone::critical};
    NotchActivity b = a;
    // Changing only the nested charging flag must make two activities differ; otherwise the table
    // above could not catch a wrong flag.
    b.gauge.charging = false;
    EXPECT_NE(a, b);
}
